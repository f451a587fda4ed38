"""Reads Velk's MIDI files with mido, a MIDI reader Velk's developers did not write.

For every end-to-end case named midi_* the input is run with -m, with -M and as a score, and
the notes mido finds in each MIDI file are checked against the i statements of the score Velk
writes for the same input:
  -m  the first i-block: the notes' number, keys, velocities, start times and lengths in
      seconds. Note names and octave.pitch-class numbers read 12 higher with -m (c4 is 60, not
      48): when the input's p5 statement is written in one of those modes, the score's keys
      are raised by 12.
  -M  every i-block: one track per instrument, in order of first appearance and named i<N>,
      whose notes play on channel ((N - 1) mod 16) + 1 and match the score's i statements of
      that instrument in number and note for note in start time (within a tick) and velocity
      (the level of p4 on 1..127, within one step); the conductor track lasts past every note-off, and the
      block summaries on the screen are those of the score. A run that fails as the score's
      does leaves the file empty.

A case of any name whose command line writes its MIDI file to the standard output ("-") is
run again: what reaches the standard output must be a file mido reads and the very bytes the
same run writes to a named file, no trace mixed in.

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

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import checks_report  # noqa: E402  (the report of a list of checks)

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
    midi = mido.MidiFile(str(path), clip=False)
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


def velocity_for_level(amplitude):
    """The velocity -M gives amplitude p4: its level below 32767 in dB, 0 dB to 127 and -60 dB to 1."""
    if math.isnan(amplitude) or amplitude <= 0:
        return 1
    level = 20 * math.log10(amplitude / 32767)
    return max(1, min(127, round(127 + 126 * level / 60)))


def score_by_instrument(score_text):
    """{instrument: [(start, velocity), ...]} of every i statement of the score, instruments in
    order of first appearance."""
    notes = {}
    for line in score_text.splitlines():
        if not line.startswith("i"):
            continue
        fields = line.split()
        amplitude = float(fields[3]) if len(fields) > 3 else None
        velocity = 64 if amplitude is None else velocity_for_level(amplitude)
        notes.setdefault(int(fields[0][1:]), []).append((float(fields[1]), velocity))
    return notes


def summaries(screen):
    """The block summary lines of a run's screen text."""
    return [line for line in screen.splitlines()
            if re.match(r"\d+ events generated in block|Total i-block|Cumulative i-block|Global cumulative", line)]


def piece_tracks(path):
    """([(track name, {channels}, [(start, velocity)], last note-off)], conductor end, problems)
    of a -M file, times in seconds, after checking its shape and that every note ends."""
    midi = mido.MidiFile(str(path), clip=False)
    problems = []
    if midi.type != 1 or midi.ticks_per_beat != 480 or not midi.tracks:
        problems.append(f"type {midi.type}, {len(midi.tracks)} tracks, {midi.ticks_per_beat} ticks")
        return [], 0, problems
    conductor = midi.tracks[0]
    if [m.tempo for m in conductor if m.type == "set_tempo"] != [1000000]:
        problems.append("the conductor track's tempo is not 60 quarter notes a minute")
    if any(not m.is_meta for m in conductor):
        problems.append("channel messages in the conductor track")
    conductor_end = sum(m.time for m in conductor) / 480
    tracks = []
    for track in midi.tracks[1:]:
        names = [m.name for m in track if m.type == "track_name"]
        channels, notes, sounding, now, last_off = set(), [], {}, 0, 0.0
        for m in track:
            now += m.time
            if m.is_meta:
                continue
            channels.add(m.channel)
            if m.type == "note_on" and m.velocity > 0:
                sounding.setdefault(m.note, []).append(len(notes))
                notes.append((now / 480, m.velocity))
            elif m.type == "note_off" and sounding.get(m.note):
                sounding[m.note].pop(0)
                last_off = now / 480
            else:
                problems.append(f"{names}: stray message {m}")
        if any(sounding.values()):
            problems.append(f"{names}: a note without its note-off")
        tracks.append((names[0] if len(names) == 1 else names, channels, notes, last_off))
    return tracks, conductor_end, problems


def unmatched(notes, want):
    """The score's (start, velocity) notes that no MIDI note stands for. Each MIDI note stands
    for one score note whose start lies within a tick of its own and whose velocity within one
    step (the score's amplitude has three decimals); among those it takes the nearest in
    velocity, so that the notes of a chord keep their own velocities."""
    got = sorted(notes)
    used = [False] * len(got)
    low = 0
    missing = []
    for start, velocity in sorted(want):
        while low < len(got) and (used[low] or got[low][0] < start - TIME_TOLERANCE):
            low += 1
        best = None
        k = low
        while k < len(got) and got[k][0] <= start + TIME_TOLERANCE:
            step = abs(got[k][1] - velocity)
            if not used[k] and step <= 1 and (best is None or step < abs(got[best][1] - velocity)):
                best = k
            k += 1
        if best is None:
            missing.append((start, velocity))
        else:
            used[best] = True
    return missing


def written(path):
    """Whether a run left a file of some content at `path`."""
    return path.exists() and path.stat().st_size > 0


def check_piece(velk, folder, score_status, score_text, score_screen):
    """Runs in.vk of `folder` with -M and compares each track with the score's notes."""
    run = subprocess.run([velk, "-M", "-s", "in.vk", "piece.mid"], cwd=folder, capture_output=True)
    path = folder / "piece.mid"
    if run.returncode != score_status:
        return [f"velk -M exited with {run.returncode}, the score run with {score_status}"]
    if run.returncode != 0:
        return ["a failed -M run wrote its file"] if written(path) else []
    problems = []
    if summaries(run.stderr.decode("latin-1")) != summaries(score_screen):
        problems.append("the block summaries differ from the score's")
    expected = score_by_instrument(score_text)
    if not written(path):
        return problems + ([f"empty -M file for {len(expected)} instruments"] if expected else [])
    tracks, conductor_end, shape = piece_tracks(path)
    problems += shape
    names = [t[0] for t in tracks]
    if names != [f"i{n}" for n in expected]:
        return problems + [f"-M tracks {names}, score instruments {list(expected)}"]
    for (name, channels, notes, last_off), (instrument, want) in zip(tracks, expected.items()):
        if channels != {(instrument - 1) % 16}:
            problems.append(f"{name} on channels {sorted(c + 1 for c in channels)}")
        if len(notes) != len(want):
            problems.append(f"{name}: {len(notes)} notes, the score has {len(want)} i statements")
            continue
        missing = unmatched(notes, want)
        if missing:
            start, velocity = missing[0]
            problems.append(f"{name}: {len(missing)} of the score's notes have no MIDI note, the "
                            f"first at {start:.3f} s with velocity {velocity}")
        if conductor_end < last_off:
            problems.append(f"the conductor track ends at {conductor_end} s, before {name}'s last note-off")
    return problems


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
    """Runs in.vk of `folder` with -m, with -M and as a score, and compares the notes."""
    run = subprocess.run([velk, "-m", "-s", "in.vk", "out.mid"], cwd=folder, capture_output=True)
    if run.returncode != 0:
        return [f"velk -m exited with {run.returncode}"]
    # The score run reads on past the first i-block and may stop at an error there (as it
    # does for midi_two_iblocks), and a failed run leaves no score: the -m file is compared with
    # the score of the input up to the end of its first i-block, whose expanded input holds the
    # include files too, where a p5 statement may stand.
    score = subprocess.run([velk, "-s", "in.vk", "out.sco"], cwd=folder, capture_output=True)
    score_path = folder / "out.sco"
    score_text = score_path.read_text() if score_path.exists() else ""
    problems = check_piece(velk, folder, score.returncode, score_text, score.stderr.decode("latin-1"))
    (folder / "first.vk").write_text(first_block((folder / "in.vk").read_text()))
    subprocess.run([velk, "-s", "-x", "first.txt", "first.vk", "first.sco"], cwd=folder,
                   capture_output=True)
    first = folder / "first.sco"
    return problems + check_first_block(folder, first.read_text() if first.exists() else "")


def check_first_block(folder, score_text):
    """Compares the -m file with the first i-block of the score."""
    expansions = folder / "first.txt"
    expected = score_notes(score_text, key_shift(expansions.read_text() if expansions.exists() else ""))
    midi_path = folder / "out.mid"
    if midi_path.stat().st_size == 0:
        return [] if not expected else [f"empty -m file for {len(expected)} notes"]
    found, problems = midi_notes(midi_path)
    if len(found) != len(expected):
        problems.append(f"{len(found)} notes in the MIDI file, {len(expected)} in the score")
    for k, (got, want) in enumerate(zip(found, expected)):
        start_ok = abs(got[0] - want[0]) <= TIME_TOLERANCE
        length_ok = got[1] is not None and abs(got[1] - want[1]) <= 2 * TIME_TOLERANCE
        if not (start_ok and length_ok and got[2:] == want[2:]):
            problems.append(f"note {k}: MIDI (start, length, key, velocity) {got}, score {want}")
    return problems


def writes_midi_to_standard_output(case):
    """Whether the case's command line writes a MIDI file (-m or -M) to the standard output."""
    cmd = case / "cmd"
    words = cmd.read_text().split() if cmd.is_file() else []
    return "-" in words and any(w.startswith("-") and w != "-" and ("m" in w or "M" in w) for w in words)


def check_standard_output(velk, case, work):
    """Runs the case's command line, whose MIDI file goes to the standard output: what reaches
    the standard output must be that file alone (a file mido reads, with the bytes the same
    run writes to a named file)."""
    folder = work / ("stdout-" + case.name)
    shutil.copytree(case, folder, ignore=shutil.ignore_patterns("expected"))
    words = (case / "cmd").read_text().split()
    run = subprocess.run([velk] + words, cwd=folder, capture_output=True)
    named = subprocess.run([velk] + [w if w != "-" else "named.mid" for w in words], cwd=folder,
                           capture_output=True)
    problems = []
    if run.returncode != 0 or named.returncode != 0:
        return [f"velk exited with {run.returncode} (to the standard output), {named.returncode} (to a file)"]
    (folder / "stdout.mid").write_bytes(run.stdout)
    try:
        mido.MidiFile(str(folder / "stdout.mid"), clip=False)
    except Exception as error:  # mido's reader raises several kinds for a broken file
        problems.append(f"mido cannot read the standard output ({error!r}): it starts with {run.stdout[:24]!r}")
    if run.stdout != (folder / "named.mid").read_bytes():
        problems.append("the standard output differs from the MIDI file the same run writes to a file")
    return problems


def main():
    velk, cases_dir = str(pathlib.Path(sys.argv[1]).resolve()), pathlib.Path(sys.argv[2])
    inputs = [pathlib.Path(p).resolve() for p in sys.argv[3:]]
    cases = sorted(c for c in cases_dir.glob("midi_*") if (c / "in.vk").is_file())
    if not cases:
        print(f"no midi_* cases under {cases_dir}")
        return 1
    with tempfile.TemporaryDirectory() as work:
        checks = [(case.name, lambda c=case: check_case(velk, c, pathlib.Path(work))) for case in cases]
        checks += [(s.name, lambda s=s: check_input(velk, s, pathlib.Path(work))) for s in inputs]
        to_stdout = sorted(c for c in cases_dir.iterdir() if writes_midi_to_standard_output(c))
        checks += [(c.name + " (standard output)", lambda c=c: check_standard_output(velk, c, pathlib.Path(work)))
                   for c in to_stdout]
        failed = checks_report.report(checks)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
