"""Runs the real velk with --from, --to, --solo and --mute and checks the score, the -M file
(read with mido) and the picture of -p against the full run's.

Usage: check_section.py VELK. Exit status 0 when every check passes, 1 otherwise. The -M
checks report themselves skipped (and the run then exits 77 after the others pass) when
/usr/bin/python3 has no mido.
"""

import re
import subprocess
import sys

from loop_checks import check, failures, scratch_folder

# Three layers on one beat grid under a tempo curve, with a pass-through table and a
# random level: the shape of a composer's piece.
PIECE = """\
te(0 16 60 120 f)
> f1 0 1024 10 1
rs(11)
i1 = 5 0 16 {
p2 1
p3 .9
p4 ra(T 1 [t 1000 3000])
p5 (op) no c4 e4 g4
}
; the middle layer
i2 = 5 0 16 {
p2 .5
p3 .4
p4 ra(T 1 [t 100 900])
p5 (op) no c5 d5
}
i1 = 5 8 8 {
p2 2
p3 1
p4 2000
p5 (op) no c3
}
"""


def run(velk, folder, args, out="out.sco"):
    done = subprocess.run([velk, *args, "piece.vk", out], cwd=folder, capture_output=True, text=True)
    text = (folder / out).read_text() if (folder / out).exists() and not out.endswith(".mid") else ""
    return done.returncode, done.stderr, text


def notes(score):
    """(instrument, start, the rest of the line) of every i statement."""
    found = []
    for line in score.splitlines():
        if line.startswith("i"):
            fields = line.split()
            found.append((fields[0], float(fields[1]), line[len(fields[0]):].split(None, 1)[1]))
    return found


def summaries(screen):
    """The screen without the banner's file names, the section line and its warnings."""
    return [l for l in screen.splitlines()
            if not l.startswith(("Output", "Section:", "WARNING: --", "Picture"))]


def shifted(full, first, last):
    """The full run's notes that start in [first, last), moved back by `first` (starts are
    written to 3 decimals: half of that is the slack)."""
    return [(i, s - first, rest) for i, s, rest in full if first - 5e-4 <= s < last - 5e-4]


def same_notes(got, want):
    """Whether the notes match: the same lines but for the starts, which differ at most by
    the rounding of the full run's start, the bound's and the section's."""
    return len(got) == len(want) and all(
        g[0] == w[0] and g[2] == w[2] and abs(g[1] - w[1]) <= 0.0016 for g, w in zip(got, want))


def titles(svg):
    """The score lines in the titles of the picture's notes (the block and pitch after "#" left out)."""
    return sorted(" ".join(t.split("#")[0].split()) for t in re.findall(r'class="note"[^>]*><title>([^<]*)</title>', svg))


def main():
    velk = sys.argv[1]
    folder = scratch_folder("velk-section-")
    (folder / "piece.vk").write_text(PIECE)
    status, full_screen, full = run(velk, folder, ["-T"])
    full_notes = notes(full)
    check("the full run", status == 0 and len(full_notes) == 52, full_screen)

    # Layers: the chosen layers' lines are exactly the full run's lines of those layers.
    blocks = []  # the block number of each full line, in order
    number = 0
    for line in full.splitlines():
        m = re.match(r";I-block #(\d+)", line)
        if m:
            number = int(m.group(1))
        elif line.startswith("i"):
            blocks.append(number)
    lines = [l for l in full.splitlines() if l.startswith("i")]
    for args, keep in [
        (["--solo", "2"], lambda i, b: i == "i2"),
        (["--solo", "1,10"], lambda i, b: i == "i1"),
        (["--mute", "#1"], lambda i, b: b != 1),
        (["--solo", "#1,#3"], lambda i, b: b in (1, 3)),
        (["--solo", "1", "--mute", "#3"], lambda i, b: b == 1),
    ]:
        status, screen, score = run(velk, folder, ["-T", *args])
        want = [l for l, b in zip(lines, blocks) if keep(l.split()[0], b)]
        got = [l for l in score.splitlines() if l.startswith("i")]
        check(f"{' '.join(args)}: the chosen layers' lines of the full run", status == 0 and got == want,
              f"{len(got)} lines, {len(want)} expected")
        check(f"{' '.join(args)}: a subset of the full run", set(got) <= set(lines))
        check(f"{' '.join(args)}: the pass-through line stays", " f1 0 1024 10 1 " in score.splitlines())
        check(f"{' '.join(args)}: the summaries are the full run's",
              summaries(screen) == summaries(full_screen))

    # Spans, in beats of the grid and in seconds. Under -T the first block's notes start on
    # the beats 0..15 of the curve's grid, so its starts tell where each beat sounds.
    beat = [s for i, s, _ in full_notes[:16]] + [float("inf")]
    for args, first, last in [
        (["--from", "4", "--to", "12"], beat[4], beat[12]),
        (["--from=8"], beat[8], float("inf")),
        (["--to", "2"], 0.0, beat[2]),
        (["--from", "3.5s", "--to", "6s"], 3.5, 6.0),
        (["--from", "2s", "--to", "12"], 2.0, beat[12]),
    ]:
        status, screen, score = run(velk, folder, ["-T", *args])
        got = notes(score)
        want = shifted(full_notes, first, last)
        check(f"{' '.join(args)}: the full run's notes of the span, moved to 0",
              status == 0 and got and same_notes(got, want), f"{got[:3]} against {want[:3]}")
        check(f"{' '.join(args)}: the summaries are the full run's and a section line",
              summaries(screen) == summaries(full_screen) and "\nSection: " in screen)
    # -m writes the first block alone, as note-ons and note-offs, and so counts its events.
    _, whole, _ = run(velk, folder, ["-T", "-s", "-m"], out="out.mid")
    for args in [["--from", "4", "--to", "12"], ["--from", "40"], ["--solo", "2"]]:
        status, screen, _ = run(velk, folder, ["-T", "-s", "-m", *args], out="out.mid")
        check(f"-m {' '.join(args)}: the summaries are the full run's",
              status == 0 and summaries(screen) == summaries(whole) and "events generated" in whole)
    # A note on the section's first beat starts it.
    status, screen, score = run(velk, folder, ["-T", "--from", "8", "--solo", "#3"])
    check("--from 8: the note at beat 8 starts at 0", notes(score)[0][1] == 0.0, score)

    # Past the end: an empty section and a warning, the score still a score.
    status, screen, score = run(velk, folder, ["-T", "--from", "40"])
    check("--from past the end: no notes, the score kept whole",
          status == 0 and notes(score) == [] and score.rstrip().endswith("e") and " f1 0 1024 10 1 " in score)
    check("--from past the end: a warning",
          re.search(r"\nWARNING: --from beat 40 is past the end of the piece \([0-9.]+ secs\): the section is empty.\n",
                    screen), screen[-300:])
    status, screen, _ = run(velk, folder, ["-T", "-s", "--from", "40"])
    check("--from past the end under -s: no warning", status == 0 and "WARNING" not in screen)
    status, screen, _ = run(velk, folder, ["--solo", "7,1", "--mute", "#9"])
    check("unknown instrument and block: warnings",
          status == 0 and "WARNING: --solo 7: no i-block of the piece plays instrument 7.\n" in screen
          and "WARNING: --mute #9: the piece has no block #9 (it has 3).\n" in screen, screen[-400:])

    # Refused values: nothing is written.
    for args, message in [
        (["--from", "8", "--to", "4"], "\nERROR: --from beat 8 is not before --to beat 4.\n"),
        (["--from", "4s", "--to", "4s"], "\nERROR: --from 4 secs is not before --to 4 secs.\n"),
        (["--from=-1"], "\nERROR: --from -1: expected a beat (32) or a time in seconds (12.5s), 0 or more.\n"),
        (["--from", "-1"], "\nError: No beat or time after --from\n"),
        (["--solo", "--mute", "1"], "\nError: No instruments or blocks after --solo\n"),
        (["--to", "x"], "\nERROR: --to x: expected a beat (32) or a time in seconds (12.5s), 0 or more.\n"),
        (["--from", "1e3"], "\nERROR: --from 1e3: expected a beat (32) or a time in seconds (12.5s), 0 or more.\n"),
        (["--from", "s"], "\nERROR: --from s: expected a beat (32) or a time in seconds (12.5s), 0 or more.\n"),
        (["--solo", "1,,2"], "\nERROR: --solo 1,,2: expected instrument numbers or block numbers with \"#\", "
                             "separated by commas (1,10 or #3).\n"),
        (["--mute", "#x"], "\nERROR: --mute #x: expected instrument numbers"),
        (["--to=2", "--from"], "\nError: No beat or time after --from\n"),
    ]:
        (folder / "out.sco").unlink(missing_ok=True)
        done = subprocess.run([velk, *args] + ([] if args[-1] == "--from" else ["piece.vk", "out.sco"]),
                              cwd=folder, capture_output=True, text=True)
        # A missing value is told on the standard output, as for every option.
        check(f"{' '.join(args)}: refused", done.returncode == 1 and message in done.stderr + done.stdout
              and not (folder / "out.sco").exists(), done.stderr[-300:])
    # Beats against seconds are compared on the tempo map.
    (folder / "out.sco").unlink(missing_ok=True)
    status, screen, _ = run(velk, folder, ["--from", "8", "--to", "5s"])
    check("--from 8 --to 5s: refused on the tempo map",
          status == 1 and "ERROR: --from beat 8 is not before --to 5 secs (6.487 secs and 5 secs)." in screen
          and not (folder / "out.sco").exists(), screen[-300:])

    # The picture draws exactly the notes the section's score holds.
    for args in [["--from", "4", "--to", "12"], ["--solo", "2"], ["--from", "40"]]:
        status, screen, score = run(velk, folder, ["-T", "-p", "out.svg", *args])
        svg = (folder / "out.svg").read_text()
        want = sorted(" ".join(l.split()) for l in score.splitlines() if l.startswith("i"))
        check(f"-p {' '.join(args)}: the picture's notes are the score's", status == 0 and titles(svg) == want,
              f"{len(titles(svg))} against {len(want)}")
    # Its beats and bars start at the section's start and keep the piece's bar numbers: from
    # beat 4 in 4/4, bars 2, 3 and 4 on the section's beats 0, 4 and 8.
    run(velk, folder, ["-T", "-p", "out.svg", "--from", "4", "--to", "12"])
    svg = (folder / "out.svg").read_text()
    bars = re.findall(r'class="label bar-number" x="([0-9.]+)"[^>]*>(\d+)<', svg)
    ticks = re.findall(r"M([0-9.]+) [0-9.]+v4", (re.findall(r'class="beats"[^>]*d="([^"]*)"', svg) or [""])[0])
    curve = re.findall(r'class="tempo-curve"[^>]*d="M([0-9.]+) ', svg)
    check("-p --from 4 --to 12: bars 2 to 4 on the section's beats, the tempo curve from its start",
          [b for _, b in bars] == ["2", "3", "4"] and len(ticks) == 9
          and [x for x, _ in bars] == [ticks[0], ticks[4], ticks[8]] and curve == [ticks[0]], f"{bars} {ticks} {curve}")

    skipped = midi_checks(velk, folder, beat)
    if failures:
        print(f"{len(failures)} failed")
        return 1
    return 77 if skipped else 0


def midi_checks(velk, folder, beat):
    """-M holds the section's notes, its tempo map starting at the section's start: through
    the file's tempo events each note sounds within 1 ms of its start in the section's score,
    the first tempo is the one the full run's file has in force there, and notes on the
    piece's grid of half beats stay on it. True when skipped."""
    try:
        import mido
    except ImportError:
        print("skip -M checks: /usr/bin/python3 has no mido (Debian's python3-mido)")
        return True

    def tempos(path):
        """(seconds, microseconds per beat) of the file's set_tempo events, as mido reckons them."""
        piece = mido.MidiFile(str(path), clip=False)
        found, now = [], 0.0
        for message in piece:  # merged tracks, times in seconds through the tempo events
            now += message.time
            if message.type == "set_tempo":
                found.append((now, message.tempo))
        return found

    def sounded(path):
        """{instrument: [(seconds, tick)]} of the note-ons, the instrument told by the channel."""
        piece = mido.MidiFile(str(path), clip=False)
        found = {}
        for track in piece.tracks[1:]:
            tick = 0
            for message in track:
                tick += message.time
                if message.type == "note_on" and message.velocity > 0:
                    found.setdefault(f"i{message.channel + 1}", []).append([tick])
        now, seen = 0.0, {}
        for message in piece:
            now += message.time
            if message.type == "note_on" and message.velocity > 0:
                i = f"i{message.channel + 1}"
                found[i][seen.get(i, 0)].insert(0, now)
                seen[i] = seen.get(i, 0) + 1
        return {i: [tuple(n) for n in v] for i, v in found.items()}

    run(velk, folder, ["-T", "-M"], out="full.mid")
    whole = tempos(folder / "full.mid")
    for args, first, grid in [
        (["--from", "4", "--to", "12"], beat[4], True),
        (["--solo", "2"], 0.0, True),
        (["--from", "6s", "--mute", "2"], 6.0, False),
        (["--from", "9", "--solo", "#2"], beat[9], True),
    ]:
        _, _, score = run(velk, folder, ["-T", *args])
        want = {}
        for i, s, _ in notes(score):
            want.setdefault(i, []).append(s)
        status, screen, _ = run(velk, folder, ["-T", "-M", *args], out="out.mid")
        got = sounded(folder / "out.mid")
        name = f"-M {' '.join(args)}"
        # A track holds its instrument's blocks merged in time, the score one block after another.
        ok = status == 0 and sorted(got) == sorted(want) and all(
            len(got[i]) == len(want[i]) and all(abs(g[0] - w) <= 0.001 for g, w in zip(got[i], sorted(want[i])))
            for i in want)
        check(f"{name}: every note within 1 ms of the section's score", ok,
              f"{ {k: v[:3] for k, v in got.items()} } against { {k: v[:3] for k, v in want.items()} }")
        section = tempos(folder / "out.mid")
        in_force = [t for at, t in whole if at <= first + 1e-9][-1]
        check(f"{name}: the tempo map starts at the section's start",
              section and section[0][0] == 0 and abs(section[0][1] / in_force - 1) < 0.01,
              f"{section[:2]} against {in_force}")
        if grid:
            check(f"{name}: the notes on the half beats", all(t % 240 == 0 for v in got.values() for _, t in v),
                  f"{ {k: [t for _, t in v][:6] for k, v in got.items()} }")
    return False


if __name__ == "__main__":
    sys.exit(main())
