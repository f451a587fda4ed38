#!/usr/bin/env python3
"""The Vim syntax file (editors/vim) loaded by a headless Vim, which reports the syntax group
at chosen places of the examples, and at the start of every statement, header, block end and
comment line of each of them.

    check_vim.py VIM REPO

Exits 77 (skipped) when VIM is empty, missing, or built without syntax highlighting.
"""
import os
import re
import subprocess
import sys
import tempfile

# Chosen places: (file, text of the line, text at the place, group).
PLACES = [
    ("first.vk", "> f1 0 8192", ">", "velkPassMark"),
    ("first.vk", "> f1 0 8192", "f1 0", "velkPassThrough"),
    ("first.vk", "te(96)", "te", "velkCommand"),
    ("first.vk", "te(96)", "96", "velkNumber"),
    ("first.vk", "te(96)", "; 96 beats", "velkComment"),
    ("first.vk", "i1 = 5 0 32 {", "{", "velkBrace"),
    ("first.vk", "p2 rh < 8 8", "rh", "velkInputMode"),
    ("first.vk", "p2 rh < 8 8", "4.", "velkRhythm"),
    ("first.vk", "p2 rh < 8 8", "<", "velkLoop"),
    ("first.vk", "p4 db < 74", "74", "velkNumber"),
    ("first.vk", "p5 (op) no g4", "(op)", "velkSpecifier"),
    ("first.vk", "p5 (op) no g4", "g4", "velkNote"),
    ("first.vk", "d5 e fs g", "fs", "velkNote"),
    ("macros.vk", "#const bar 4", "#const", "velkConst"),
    ("macros.vk", "#const bar 4", "bar", "velkConstName"),
    ("macros.vk", "#const length", "bars", "velkEquationName"),
    ("macros.vk", "#define withBass #1#", "#define", "velkDefine"),
    ("macros.vk", "#define withBass #1#", "withBass", "velkMacroName"),
    ("macros.vk", "#define withBass #1#", "1", "velkNumber"),
    ("macros.vk", "#define withBass #1#", "#0#", "velkComment"),
    ("macros.vk", "#define voice(start", "octave", "velkMacroParam"),
    ("macros.vk", "i1 = 5 $start ~length {", "$start", "velkMacroCall"),
    ("macros.vk", "i1 = 5 $start ~length {", "~length", "velkConstRef"),
    ("macros.vk", "p5 (op) no c$octave $tune", "c$", "velkNote"),
    ("macros.vk", "p5 (op) no c$octave $tune", "$tune", "velkMacroCall"),
    ("macros.vk", "$voice(0'5'74)", "'", "velkArgSeparator"),
    ("macros.vk", "#if($withBass)", "#if", "velkCondition"),
    ("macros.vk", "#if($withBass)", "$withBass", "velkMacroCall"),
    ("macros.vk", "i2 = 6 ~@4 ~bar {", "~@4", "velkTimeVar"),
    ("random.vk", "p2 ra(T  .7 [l", "ra", "velkGenerator"),
    ("random.vk", "p2 ra(T  .7 [l", "T", "velkSpan"),
    ("random.vk", "p2 ra(T  .7 [l", "l", "velkDistribution"),
    ("random.vk", "p5 (hz) no ra(T 1 [f c6 c7])", "f c6", "velkDistribution"),
    ("random.vk", "p5 (hz) no ra(T 1 [f c6 c7])", "c6", "velkNote"),
    ("random.vk", "rw(T 1 [c4 c6] .15 g4)", "g4", "velkNote"),
    ("random.vk", "p2 rh dv(.06) 16", "dv", "velkCommand"),
    ("random.vk", "p2 rh dv(.06) 16", "16", "velkRhythm"),
    ("moves.vk", "mo(T 1 e 1 .125)", "e 1", "velkGenOption"),
    ("moves.vk", "mo(12 1 s* 60 74)", "s*", "velkGenOption"),
    ("moves.vk", "[af4 c5 ef5 af5]", "ef5", "velkNote"),
    ("sets.vk", "p2 rh se(T 1 * [8", "*", "velkGenOption"),
    ("sets.vk", "se(T .8 x [d4 e f", "x", "velkGenOption"),
    ("sets.vk", "se(T .8 x [d4 e f", "e f", "velkNote"),
    ("sets.vk", "ex(T 1 [p5 * 150", "p5", "velkPfieldRef"),
    ("sets.vk", "ex(T 1 [p5 * 150", "*", "velkArithmetic"),
    ("loops.vk", "e5 / / /", "/", "velkRepeat"),
    ("loops.vk", "c /// b4 a", "///", "velkRepeat"),
    ("loops.vk", "g5 x3 f e", "x3", "velkRepeat"),
    ("loops.vk", "< c4:e4:g4", ":", "velkFuse"),
    ("rhythms.vk", "< r f4 a4 >", "r", "velkRest"),
    ("rhythms.vk", "2,8 8", "2,8", "velkRhythm"),
    ("rhythms.vk", "2 -4      ; -4: a quarter rest", "-4", "velkRhythm"),
    ("include.vk", "#include |chords.inc|", "#include", "velkInclude"),
    ("include.vk", "#include |chords.inc|", "chords.inc", "velkIncludeName"),
    ("include.vk", "$C7 x32", "$C7", "velkMacroCall"),
    ("include.vk", "$C7 x32", "x32", "velkRepeat"),
    ("tempo.vk", "te(0 12 60 132 e)", "e)", "velkGenOption"),
    ("chords.inc", "#define G7", "G7", "velkMacroName"),
    ("shapes.vk", "p4 db os(T 1 s 8", "os", "velkGenerator"),
    ("shapes.vk", "p4 db os(T 1 s 8", "s 8", "velkShape"),
    ("shapes.vk", "p4 db os(T 1 s 8", "[60", "velkBracket"),
    ("shapes.vk", "p5 (op) no qu(1) ra(T 1 [k(.03)", "qu", "velkCommand"),
    ("shapes.vk", "p5 (op) no qu(1) ra(T 1 [k(.03)", "k(", "velkDistribution"),
    ("shapes.vk", "p5 (op) no qu(1) ra(T 1 [k(.03)", "(.03", "velkDistribution"),
    ("shapes.vk", "p5 (op) no qu(1) ra(T 1 [k(.03)", ".03", "velkNumber"),
    ("shapes.vk", "p5 (op) no qu(1) ra(T 1 [k(.03)", "a3", "velkNote"),
    ("shapes.vk", "p4 db ra(T 1 [g(.08)", ".08", "velkNumber"),
    ("shapes.vk", "p5 (op) ac(wr 48", "ac", "velkCommand"),
    ("shapes.vk", "p5 (op) ac(wr 48", "wr", "velkAccumulateMode"),
    ("shapes.vk", "p5 (op) ac(wr 48", "b(2 5)", "velkDistribution"),
    ("shapes.vk", "p5 (op) ac(wr 48", "5)", "velkNumber"),
    ("shapes.vk", "p4 db se(T 1 w", "w", "velkWalkOrder"),
    ("shapes.vk", "p5 (op) no se(T 1 o", "o [", "velkWalkOrder"),
    ("shapes.vk", "p5 (op) no se(T 1 o", "as2", "velkNote"),
    ("shapes.vk", "p6 os(T 1 u 4", "u 4", "velkShape"),
    ("chords.inc", "#define G7", "f4", "velkNote"),
]

# Line starts that tell whether a region ended where it should: (pattern, group).
LINE_STARTS = [
    (re.compile(r"^(\s*)p\d"), "velkPfield"),
    (re.compile(r"^(\s*)i-?\d"), "velkHeader"),
    (re.compile(r"^(\s*)\}"), "velkBrace"),
    (re.compile(r"^(\s*);"), "velkComment"),
]


def places(repo):
    """Every place to ask Vim about: (file, line, column, group, what), from 1."""
    examples = os.path.join(repo, "examples")
    wanted = []
    for name, line_text, at, group in PLACES:
        lines = open(os.path.join(examples, name), encoding="utf-8").read().split("\n")
        found = [i for i, text in enumerate(lines) if line_text in text]
        if not found:
            sys.exit(f"{name}: no line with {line_text!r}")
        text = lines[found[0]]
        column = text.index(at, text.index(line_text))
        wanted.append((name, found[0] + 1, column + 1, group, repr(at)))
    for name in sorted(os.listdir(examples)):
        if not (name.endswith(".vk") or name.endswith(".inc")):
            continue
        lines = open(os.path.join(examples, name), encoding="utf-8").read().split("\n")
        for i, text in enumerate(lines):
            for pattern, group in LINE_STARTS:
                m = pattern.match(text)
                if m:
                    wanted.append((name, i + 1, len(m.group(1)) + 1, group, "line start"))
    return wanted


def vim_script(repo, wanted, out):
    """A script that loads the syntax through the file-type detection and writes, per place,
    the group Vim reports; the first line written per file is its file type."""
    q = lambda s: "'" + s.replace("'", "''") + "'"
    script = [
        "if !has('syntax') || !has('autocmd')",
        f"  call writefile(['no syntax'], {q(out)})",
        "  qa!",
        "endif",
        f"let &rtp = {q(os.path.join(repo, 'editors', 'vim'))} . ',' . &rtp",
        "filetype on",
        "syntax on",
        "let g:out = []",
    ]
    current = None
    for name, line, column, _, _ in wanted:
        if name != current:
            current = name
            script.append(f"execute 'edit! ' . fnameescape({q(os.path.join(repo, 'examples', name))})")
            script.append(f"call add(g:out, 'filetype ' . {q(name)} . ' ' . &filetype)")
            # Include files have no extension of their own; they are set by hand.
            script.append("if &filetype !=# 'velk' | set filetype=velk | endif")
        script.append(f"call add(g:out, synIDattr(synID({line}, {column}, 1), 'name'))")
    script += [f"call writefile(g:out, {q(out)})", "qa!"]
    return "\n".join(script) + "\n"


def main():
    vim, repo = sys.argv[1], os.path.abspath(sys.argv[2])
    if not vim or not os.path.exists(vim):
        print("vim is not installed (Debian: vim-nox): skipped")
        return 77
    wanted = places(repo)
    with tempfile.TemporaryDirectory() as tmp:
        out = os.path.join(tmp, "groups.txt")
        script = os.path.join(tmp, "check.vim")
        with open(script, "w", encoding="utf-8") as f:
            f.write(vim_script(repo, wanted, out))
        # -n: no swap files next to the examples, which other tests copy meanwhile.
        subprocess.run([vim, "-Nu", "NONE", "-i", "NONE", "-n", "-es", "-S", script],
                       stdin=subprocess.DEVNULL, timeout=120, check=False)
        if not os.path.exists(out):
            print("vim wrote no result")
            return 1
        results = open(out, encoding="utf-8").read().split("\n")
    if results[0] == "no syntax":
        print(f"{vim} has no syntax highlighting (Debian: vim-nox): skipped")
        return 77
    failures = []
    groups = iter(results)
    current = None
    for name, line, column, group, what in wanted:
        if name != current:
            current = name
            filetype = next(groups)
            if name.endswith(".vk") and filetype != f"filetype {name} velk":
                failures.append(f"{name}: file type detection gave {filetype!r}")
        got = next(groups)
        if got != group:
            failures.append(f"{name}:{line}:{column} {what}: {got or '(none)'}, expected {group}")
    for failure in failures:
        print(failure)
    if not failures:
        print(f"every place has its group ({len(wanted)} places)")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
