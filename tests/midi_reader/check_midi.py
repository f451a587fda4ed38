"""Reads Velk's MIDI files with mido, a MIDI reader Velk's developers did not write.

For every end-to-end case named midi_* the input is run twice, with -m and without, and the
notes mido finds in the MIDI file (their number, keys, velocities, start times and lengths in
seconds) are checked against the i statements of the score Velk writes for the same input.
Note names and octave.pitch-class numbers read 12 higher with -m (c4 is 60, not 48): when the
input's p5 statement is written in one of those modes, the score's keys are raised by 12.

Usage: check_midi.py VELK CASES_DIR [INPUT.vk ...]: the midi_* cases, and each further input
file (such as the MIDI example of the gallery) checked the same way. Exit status 0 when every
file agrees, 1 on a mismatch, 77 (reported as skipped) when mido is not installed.
"""

import math
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile

SKIPPED = 77
# Score times have three decimals and MIDI times whole ticks of 1/480 s.
TIME_TOLERANCE = 0.0005 + 1.0 / 480 + 1e-6

try:
    import mido
except ImportError:
    print("mido is not installed (apt-get install python3-mido): skipped")
    sys.exit(SKIPPED)


def data_byte(value):
    """The byte Velk writes for a converted key or velocity: its integer part within 0..127."""
    if math.isnan(value) or value < 0:
        return 0
    return min(int(value), 127)


def key_shift(source_text):
    """12 when p5 is given as note names or octave.pitch-class numbers, else 0."""
    return 12 if re.search(r"^\s*p5\s+(no|nox|op|opx)\b", source_text, re.M | re.I) else 0


def score_notes(score_text, shift):
    """(start, duration, key, velocity) of every i statement of the score's first i-block."""
    notes = []
    blocks = 0
    for line in score_text.splitlines():
        if line.startswith(";I-block"):
            blocks += 1
        if blocks != 1 or not line.startswith("i"):
            continue
        fields = line.split()
        start, duration, amplitude, key = (float(f) for f in fields[1:5])
        velocity = data_byte(amplitude * 0.003875850703452)
        notes.append((start, duration, data_byte(math.fmod(key + shift, 128)), velocity))
    return notes


def midi_notes(path):
    """(start, duration, key, velocity) of every note mido reads, in the order of the note-ons,
    after checking the file's shape."""
    midi = mido.MidiFile(str(path))
    problems = []
    if midi.type != 1 or len(midi.tracks) != 2 or midi.ticks_per_beat != 480:
        problems.append(f"type {midi.type}, {len(midi.tracks)} tracks, {midi.ticks_per_beat} ticks")
    tempos = [m.tempo for m in midi.tracks[0] if m.type == "set_tempo"]
    if tempos != [1000000]:
        problems.append(f"tempos {tempos}")
    notes = []
    sounding = {}  # key: indices of its open notes, first started first
    now = 0.0
    for message in midi:  # times in seconds, through the tempo of the conductor track
        now += message.time
        if message.type == "note_on":
            sounding.setdefault(message.note, []).append(len(notes))
            notes.append([now, None, message.note, message.velocity])
        elif message.type == "note_off":
            if message.velocity != 64 or not sounding.get(message.note):
                problems.append(f"stray note-off {message}")
                continue
            note = notes[sounding[message.note].pop(0)]
            note[1] = now - note[0]
    if any(n[1] is None for n in notes):
        problems.append("a note without its note-off")
    return [tuple(n) for n in notes], problems


def check_case(velk, case, work):
    """Problems found for one case's input, as text lines."""
    folder = work / case.name
    folder.mkdir()
    for item in case.iterdir():
        if item.is_file():
            shutil.copy(item, folder)
    return check_folder(velk, folder)


def first_block(text):
    """The text up to the line that closes the first i-block (these inputs keep "}" for it)."""
    lines = text.splitlines(keepends=True)
    started = False
    for k, line in enumerate(lines):
        started = started or line.lstrip().startswith("i")
        if started and "}" in line:
            return "".join(lines[:k + 1])
    return text


def check_input(velk, source, work):
    """Problems found for one input file, run in a folder of its own as in.vk."""
    folder = work / ("input-" + source.stem)
    folder.mkdir()
    shutil.copy(source, folder / "in.vk")
    return check_folder(velk, folder)


def check_folder(velk, folder):
    """Runs in.vk of `folder` with and without -m and compares the notes."""
    run = subprocess.run([velk, "-m", "-s", "in.vk", "out.mid"], cwd=folder, capture_output=True)
    if run.returncode != 0:
        return [f"velk -m exited with {run.returncode}"]
    # The score run reads on past the first i-block and may stop at an error there (as it
    # does for midi_two_iblocks); a failed run leaves no score, so the score is made from the
    # input up to the end of its first i-block.
    text = (folder / "in.vk").read_text()
    (folder / "first.vk").write_text(first_block(text))
    subprocess.run([velk, "-s", "first.vk", "out.sco"], cwd=folder, capture_output=True)
    score = folder / "out.sco"
    expected = score_notes(score.read_text() if score.exists() else "", key_shift(text))
    midi_path = folder / "out.mid"
    if midi_path.stat().st_size == 0:
        return [] if not expected else [f"empty MIDI file for {len(expected)} notes"]
    found, problems = midi_notes(midi_path)
    if len(found) != len(expected):
        problems.append(f"{len(found)} notes in the MIDI file, {len(expected)} in the score")
    for k, (got, want) in enumerate(zip(found, expected)):
        start_ok = abs(got[0] - want[0]) <= TIME_TOLERANCE
        length_ok = got[1] is not None and abs(got[1] - want[1]) <= 2 * TIME_TOLERANCE
        if not (start_ok and length_ok and got[2:] == want[2:]):
            problems.append(f"note {k}: MIDI (start, length, key, velocity) {got}, score {want}")
    return problems


def main():
    velk, cases_dir = str(pathlib.Path(sys.argv[1]).resolve()), pathlib.Path(sys.argv[2])
    inputs = [pathlib.Path(p).resolve() for p in sys.argv[3:]]
    cases = sorted(c for c in cases_dir.glob("midi_*") if (c / "in.vk").is_file())
    if not cases:
        print(f"no midi_* cases under {cases_dir}")
        return 1
    failed = 0
    with tempfile.TemporaryDirectory() as work:
        checks = [(case.name, lambda c=case: check_case(velk, c, pathlib.Path(work))) for case in cases]
        checks += [(s.name, lambda s=s: check_input(velk, s, pathlib.Path(work))) for s in inputs]
        for name, check in checks:
            problems = check()
            print(f"{'FAIL' if problems else 'ok  '} {name}")
            for p in problems:
                print(f"     {p}")
            failed += bool(problems)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
