"""Writes the benchmark inputs into a folder: one large block (a), many small blocks (b), a
long macro-and-constant input (c), (a) with p4..p7 written "xx" (a_quiet), whose run makes
the same values and writes only p1..p3 of them, and the lookups and picks that must stay
linear: many macros (d), many constants (e), and se and s2 with order "*" over many values
(f, g)."""
import sys
from pathlib import Path

STATEMENTS = """p2 rh 8 16 16 8. 16
p3 .9
p4 (in) ra(T 1 [f 1000 20000])
p5 ra(T 1 [g 0 1])
p6 (op) no se(T 1 [c4 d4 e4 g4 a4])
p7 mo(T 1 e [10 20] [80 90])
"""


def large_block(events):
    return f"rs(1)\ni1 = 7 0 -{events} {{\n{STATEMENTS}}}\n"


def quiet_block(events):
    quiet = "\n".join(line.replace(" (in)", "").replace(" (op)", "").replace(" ", " (xx) ", 1)
                      if line[:2] in ("p4", "p5", "p6", "p7") else line for line in STATEMENTS.split("\n"))
    return f"rs(1)\ni1 = 7 0 -{events} {{\n{quiet}}}\n"


def small_blocks(blocks, events):
    block = f"i1 = 7 0 -{events} {{\n{STATEMENTS}}}\n"
    return "rs(1)\n" + block * blocks


def macro_lines(lines):
    head = [
        "#define amp(a) #$a * 1000#",
        "#define note(p'v) #f $p $v#",
        "#const base 440",
        "#const step ~[base / 4]",
    ]
    body = [f"> $note({i % 12}'$amp({i % 7})) ~base ~step" for i in range(lines)]
    return "\n".join(head + body) + "\n"


# The workloads (d) to (g) use this many definitions or values, whatever the event count.
MANY = 100000


def many_macros(count):
    """count #define lines, then a call of each, newest first."""
    defines = [f"#define d{i} #{i}#" for i in range(count)]
    calls = [f"> $d{i}" for i in reversed(range(count))]
    return "\n".join(defines + calls) + "\n"


def many_constants(count):
    """count #const lines, then a reference to each, newest first."""
    consts = [f"#const k{i} {i}" for i in range(count)]
    refs = [f"> ~k{i}" for i in reversed(range(count))]
    return "\n".join(consts + refs) + "\n"


def value_lines(values, per_line=500):
    """The values written a few hundred to a line: a list may go on across lines."""
    return "\n".join(" ".join(values[i:i + per_line]) for i in range(0, len(values), per_line))


def every_value_once(command, count):
    """One block of count events whose p4 picks each of count values once, in order "*"."""
    values = value_lines([str(i) for i in range(1, count + 1)])
    return (f"rs(1)\ni1 = 4 0 -{count} {{\np2 1\np3 1\n"
            f"p4 {command}(T 1 * [\n{values}\n])\n}}\n")


def main():
    folder = Path(sys.argv[1])
    events = int(sys.argv[2]) if len(sys.argv) > 2 else 1000000
    folder.mkdir(parents=True, exist_ok=True)
    (folder / "a_small.vk").write_text(large_block(events // 10))
    (folder / "a.vk").write_text(large_block(events))
    (folder / "a_quiet.vk").write_text(quiet_block(events))
    (folder / "b.vk").write_text(small_blocks(events // 100, 100))
    (folder / "c.vk").write_text(macro_lines(events // 10))
    (folder / "d.vk").write_text(many_macros(MANY))
    (folder / "e.vk").write_text(many_constants(MANY))
    (folder / "f.vk").write_text(every_value_once("se", MANY))
    (folder / "g.vk").write_text(every_value_once("s2", MANY))
    (folder / "startup.vk").write_text("i1 = 3 0 -1 {\np2 1\np3 1\n}\n")


if __name__ == "__main__":
    main()
