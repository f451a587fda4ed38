#!/usr/bin/env python3
"""Run every Velk example of a Markdown file through the real velk.

Usage: check_guide.py [--update] VELK FILE.md...

Convention for fenced code blocks (the info string is the text after the
opening three backticks):

  ```velk             an input that must run: exit status 0 and a score
                      that ends in "\\ne\\n".
  ```velk error       an input that must fail: exit status 1 and an
                      "ERROR" on the screen.
  ```velk -m          words starting with "-" are options given to velk
                      (before the file names); -l, -p and -x get a file
                      name added.  With -m or -M the output must be a MIDI
                      file.  With -p the picture must be well-formed XML
                      with one class="note" element for every i statement.
  ```velk -p picture=pictures/NAME.png
                      the guide shows this example's picture: NAME.png,
                      beside the Markdown file, must exist; --update makes
                      it from the picture with rsvg-convert.
  ```velk file=NAME   not run: the block is saved as NAME, so that later
                      examples (#include |NAME|) can read it.
  ```score            the score written by the velk block just before it;
                      compared line by line, trailing blanks and blank
                      lines at both ends ignored.

Every run gets -s and runs in a scratch folder holding the file= blocks.
Exits 0 when every example behaves as marked, 1 otherwise.  With --update
every ```score block is rewritten with what velk wrote (read the result
before committing it).
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ElementTree

FENCE = re.compile(r"^```(\S*)[ \t]*(.*)$")


def code_blocks(text):
    """Yield (line number, language, info words, body) of each fenced block."""
    lines = text.split("\n")
    i = 0
    while i < len(lines):
        m = FENCE.match(lines[i])
        if not m:
            i += 1
            continue
        start = i + 1
        lang, info = m.group(1), m.group(2).split()
        body = []
        i += 1
        while i < len(lines) and not lines[i].startswith("```"):
            body.append(lines[i])
            i += 1
        i += 1
        yield start, lang, info, "\n".join(body) + "\n"


def normalised(text):
    """The lines of a score without trailing blanks or outer blank lines."""
    return "\n".join(line.rstrip() for line in text.split("\n")).strip("\n")


def run_example(velk, folder, info, body):
    """Run one input; return (problem or None, score text)."""
    options = ["-s"]
    for word in info:
        if word.startswith("-"):
            options.append(word)
            if word in ("-l", "-x"):
                options.append(os.path.join(folder, word[1] + "-file.txt"))
            if word == "-p":
                options.append(os.path.join(folder, "picture.svg"))
    source = os.path.join(folder, "example.vk")
    out = os.path.join(folder, "example.out")
    with open(source, "w") as f:
        f.write(body)
    if os.path.exists(out):
        os.remove(out)
    run = subprocess.run([velk] + options + ["example.vk", "example.out"],
                         cwd=folder, capture_output=True, timeout=60)
    screen = run.stderr.decode("latin-1")
    data = b""
    if os.path.exists(out):
        with open(out, "rb") as f:
            data = f.read()
    if "error" in info:
        if run.returncode != 1:
            return "expected exit status 1, got %d" % run.returncode, ""
        if "ERROR" not in screen:
            return "no ERROR on the screen:\n" + screen, ""
        return None, ""
    if run.returncode != 0:
        return "exit status %d:\n%s" % (run.returncode, screen), ""
    if "-m" in info or "-M" in info:
        if not data.startswith(b"MThd"):
            return "the output is not a MIDI file", ""
        return None, ""
    score = data.decode("latin-1")
    if not score.endswith("\ne\n"):
        return "the score does not end in \"\\ne\\n\"", score
    if "-p" in info:
        problem = picture_problem(os.path.join(folder, "picture.svg"), score)
        if problem:
            return problem, score
    return None, score


def picture_problem(path, score):
    """What is wrong with the picture of a score, or None."""
    try:
        root = ElementTree.parse(path).getroot()
    except (OSError, ElementTree.ParseError) as error:
        return "the picture is not well-formed XML: %s" % error
    notes = sum(1 for e in root.iter() if e.get("class") == "note")
    statements = len(re.findall(r"^\s*i", score, re.M))
    if notes != statements:
        return "the picture has %d notes, the score %d i statements" % (notes, statements)
    return None


def show_picture(folder, info, markdown, update):
    """The picture=NAME of a block: made with --update, else it must exist. A problem or None."""
    names = [w[8:] for w in info if w.startswith("picture=")]
    if not names:
        return None
    png = os.path.join(os.path.dirname(os.path.abspath(markdown)), names[0])
    if not update:
        return None if os.path.exists(png) else "%s is missing (make it with --update)" % names[0]
    if shutil.which("rsvg-convert") is None:
        print("rsvg-convert is not installed: %s is not refreshed" % names[0])
        return None
    os.makedirs(os.path.dirname(png), exist_ok=True)
    subprocess.run(["rsvg-convert", "-w", "1200", "-o", png, os.path.join(folder, "picture.svg")],
                   check=True)
    print("%s written" % png)
    return None


def check_file(velk, path, update=False):
    """Check the examples of one Markdown file; return the number of failures."""
    with open(path) as f:
        text = f.read()
    lines = text.split("\n")
    replacements = []
    failures = 0
    count = 0
    last_score = None
    with tempfile.TemporaryDirectory() as folder:
        for line, lang, info, body in code_blocks(text):
            if lang == "score":
                if last_score is None:
                    print("%s:%d: score block without a velk example before it"
                          % (path, line))
                    failures += 1
                elif update:
                    length = len(body.split("\n")) - 1 if body.strip() else 0
                    replacements.append((line, length,
                                         normalised(last_score).split("\n")))
                elif normalised(last_score) != normalised(body):
                    print("%s:%d: the score differs; velk wrote:\n%s"
                          % (path, line, last_score))
                    failures += 1
                last_score = None
                continue
            last_score = None
            if lang != "velk":
                continue
            names = [w[5:] for w in info if w.startswith("file=")]
            if names:
                with open(os.path.join(folder, names[0]), "w") as f:
                    f.write(body)
                continue
            count += 1
            problem, score = run_example(velk, folder, info, body)
            if not problem:
                problem = show_picture(folder, info, path, update)
            if problem:
                print("%s:%d: %s" % (path, line, problem))
                failures += 1
            else:
                last_score = score
    if update and replacements:
        for line, length, new in reversed(replacements):
            lines[line:line + length] = new
        with open(path, "w") as f:
            f.write("\n".join(lines))
    print("%s: %d examples, %d failures" % (path, count, failures))
    if count == 0:
        print("%s: no velk examples found" % path)
        failures += 1
    return failures


def main():
    args = sys.argv[1:]
    update = bool(args) and args[0] == "--update"
    if update:
        args = args[1:]
    if len(args) < 2:
        print(__doc__)
        return 2
    velk = os.path.abspath(args[0])
    failures = sum(check_file(velk, p, update) for p in args[1:])
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
