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
      that instrument in number and note for note in start time (read through the conductor
      track's tempo events as a sequencer reads them, within a tick) and velocity (the level
      of p4 on 1..127, within one step); keys outside 0..127 are left out; the conductor track
      lasts past every note-off, and the block summaries on the screen are those of the score.
      A run that fails as the score's does leaves the file empty.
  -M -T, for the cases named midi_beats_*, whose layers lie on one grid of eighth notes: every
      note's time through the tempo events lies within 1 ms of its start in the -T score, and
      every note starts on a tick of that grid (a multiple of 240).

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
        track = notes.setdefault(int(fields[0][1:]), [])
        if len(fields) <= 4 or 0 <= float(fields[4]) < 128:  # a note of no MIDI key is left out
            track.append((float(fields[1]), velocity))
    return notes


def summaries(screen):
    """The block summary lines of a run's screen text."""
    return [line for line in screen.splitlines()
            if re.match(r"\d+ events generated in block|Total i-block|Cumulative i-block|Global cumulative", line)]


class TempoMap:
    """The seconds of a tick, through the set_tempo events of a conductor track, as a
    sequencer reckons them."""

    def __init__(self, conductor):
        self.steps = []  # (tick, seconds at it, microseconds per beat)
        tick, seconds, tempo = 0, 0.0, 500000  # a file's tempo before its first event
        for m in conductor:
            seconds += m.time * tempo / 1e6 / 480
            tick += m.time
            if m.type == "set_tempo":
                tempo = m.tempo
                self.steps.append((tick, seconds, tempo))
        if not self.steps or self.steps[0][0] != 0:
            self.steps.insert(0, (0, 0.0, 500000))

    def seconds(self, tick):
        step = max((s for s in self.steps if s[0] <= tick), key=lambda s: s[0])
        return step[1] + (tick - step[0]) * step[2] / 1e6 / 480

    def tick_seconds(self, tick):
        """The length of one tick at `tick`."""
        return max(s for s in self.steps if s[0] <= tick)[2] / 1e6 / 480


def piece_tracks(path, ticks=False):
    """([(track name, {channels}, [(start, velocity)], last note-off)], conductor end, problems)
    of a -M file, times in seconds through its tempo events (with `ticks` each start as
    (seconds, tick, length of a tick there)), after checking its shape and that every note ends."""
    midi = mido.MidiFile(str(path), clip=False)
    problems = []
    if midi.type != 1 or midi.ticks_per_beat != 480 or not midi.tracks:
        problems.append(f"type {midi.type}, {len(midi.tracks)} tracks, {midi.ticks_per_beat} ticks")
        return [], 0, problems
    conductor = midi.tracks[0]
    if not any(m.type == "set_tempo" for m in conductor) or conductor[0].type != "time_signature":
        problems.append("the conductor track does not open with a time signature and hold tempos")
    if any(not m.is_meta for m in conductor):
        problems.append("channel messages in the conductor track")
    tempo = TempoMap(conductor)
    conductor_end = tempo.seconds(sum(m.time for m in conductor))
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
                at = tempo.seconds(now)
                notes.append(((at, now, tempo.tick_seconds(now)) if ticks else at, m.velocity))
            elif m.type == "note_off" and sounding.get(m.note):
                sounding[m.note].pop(0)
                last_off = tempo.seconds(now)
            elif m.type != "program_change":
                problems.append(f"{names}: stray message {m}")
        if any(sounding.values()):
            problems.append(f"{names}: a note without its note-off")
        tracks.append((names[0] if len(names) == 1 else names, channels, notes, last_off))
    return tracks, conductor_end, problems


def unmatched(notes, want, tolerance=TIME_TOLERANCE):
    """The score's (start, velocity) notes that no MIDI note stands for. Each MIDI note stands
    for one score note whose start lies within a tick of its own and whose velocity within one
    step (the score's amplitude has three decimals); among those it takes the nearest in
    velocity, so that the notes of a chord keep their own velocities."""
    got = sorted(notes)
    used = [False] * len(got)
    low = 0
    missing = []
    for start, velocity in sorted(want):
        while low < len(got) and (used[low] or got[low][0] < start - tolerance):
            low += 1
        best = None
        k = low
        while k < len(got) and got[k][0] <= start + tolerance:
            step = abs(got[k][1] - velocity)
            if not used[k] and step <= 1 and (best is None or step < abs(got[best][1] - velocity)):
                best = k
            k += 1
        if best is None:
            missing.append((start, velocity))
        else:
            used[best] = True
    return missing


def check_beats(velk, folder):
    """Runs in.vk with -M -T and -T: every note within 1 ms of the score, on the eighths' grid."""
    runs = [subprocess.run([velk, "-s", "-T", *options, "in.vk", out], cwd=folder, capture_output=True)
            for options, out in ((["-M"], "beats.mid"), ([], "beats.sco"))]
    if any(r.returncode != 0 for r in runs):
        return [f"velk -T exited with {[r.returncode for r in runs]}"]
    expected = score_by_instrument((folder / "beats.sco").read_text())
    tracks, _, problems = piece_tracks(folder / "beats.mid", ticks=True)
    for (name, _, notes, _), want in zip(tracks, expected.values()):
        if len(notes) != len(want):
            problems.append(f"{name}: {len(notes)} notes, the score has {len(want)}")
            continue
        for ((seconds, tick, _), _), (start, _) in zip(sorted(notes), sorted(want)):
            # The score's times have three decimals.
            if abs(seconds - start) > 0.001 + 0.0005:
                problems.append(f"{name}: a note at {seconds:.6f} s, the -T score's at {start:.3f} s")
            if tick % 240:
                problems.append(f"{name}: a note at tick {tick}, off the grid of eighths")
    return problems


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
    tracks, conductor_end, shape = piece_tracks(path, ticks=True)
    problems += shape
    names = [t[0] for t in tracks]
    if names != [f"i{n}" for n in expected]:
        return problems + [f"-M tracks {names}, score instruments {list(expected)}"]
    for (name, channels, notes, last_off), (instrument, want) in zip(tracks, expected.items()):
        if want and channels != {(instrument - 1) % 16}:
            problems.append(f"{name} on channels {sorted(c + 1 for c in channels)}")
        if len(notes) != len(want):
            problems.append(f"{name}: {len(notes)} notes, the score has {len(want)} i statements")
            continue
        # Within a tick of the tempo where the note lies, and the score's three decimals.
        tolerance = 0.0005 + 1e-6 + max((n[0][2] for n in notes), default=0)
        notes = [(n[0][0], n[1]) for n in notes]
        missing = unmatched(notes, want, tolerance)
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
    problems = check_folder(velk, folder)
    return problems + (check_beats(velk, folder) if case.name.startswith("midi_beats_") else [])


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
