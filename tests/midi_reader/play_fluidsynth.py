"""Plays Velk's -M files with FluidSynth, a General MIDI synthesizer Velk's developers did not
write, and checks that what it renders sounds for the whole piece.

Each input is run with -M and as a score in a scratch copy of its folder (include files are
found there); FluidSynth renders the MIDI file to a WAV file with the General MIDI sound font
FluidR3 (Debian's fluid-soundfont-gm). The audio must last at least until the end of the
score's last-ending note, and must not be silent: neither as a whole nor while the score's
last-starting note sounds, so that the blocks at the end of the piece reach the synthesizer.

The first input is played a second time with programs chosen (--program 1=strings
--program 2="fretless bass"), and that rendering must differ from the one without them. A piece
with a gap of more than 2^28 ticks between its notes (a delta time that needs splitting) must
load without complaint and sound after the gap.

Usage: play_fluidsynth.py VELK INPUT.vk ... Exit status 0 when every input plays, 1 otherwise,
77 (reported as skipped) when fluidsynth or the sound font is missing.
"""

import array
import math
import pathlib
import shutil
import subprocess
import sys
import tempfile
import wave

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import checks_report  # noqa: E402  (the report of a list of checks)

SKIPPED = 77
SOUND_FONT = pathlib.Path("/usr/share/sounds/sf2/FluidR3_GM.sf2")
RATE = 44100
# Silence ends here: -60 dB below full scale, far under any note FluidSynth plays.
LEVEL_FLOOR = 32768 * 10 ** (-60 / 20)


def score_notes(score_text):
    """(start, end) in seconds of every i statement of a score."""
    notes = []
    for line in score_text.splitlines():
        if line.startswith("i"):
            start, duration = (float(f) for f in line.split()[1:3])
            notes.append((start, start + duration))
    return notes


def render(folder, midi="piece.mid", wav="piece.wav", rate=RATE):
    """Has FluidSynth render `midi` to `wav`; what it said on its error stream."""
    done = subprocess.run(["fluidsynth", "-ni", "-q", "-T", "wav", "-O", "s16", "-r", str(rate),
                           "-F", wav, str(SOUND_FONT), midi],
                          cwd=folder, stdin=subprocess.DEVNULL, capture_output=True)
    if done.returncode != 0:
        raise RuntimeError(f"fluidsynth ended with status {done.returncode}: {done.stderr.decode('latin-1')}")
    return done.stderr.decode("latin-1") + done.stdout.decode("latin-1")


def rendered(folder, midi="piece.mid", wav="piece.wav"):
    """(seconds, samples of all channels interleaved, channel count) of FluidSynth's WAV file."""
    render(folder, midi, wav)
    with wave.open(str(folder / wav)) as w:
        if w.getsampwidth() != 2:
            raise RuntimeError(f"{w.getsampwidth()}-byte samples, not 16-bit")
        samples = array.array("h", w.readframes(w.getnframes()))
        if sys.byteorder == "big":
            samples.byteswap()
        return w.getnframes() / w.getframerate(), samples, w.getnchannels()


def rms(samples):
    return math.sqrt(sum(s * s for s in samples) / len(samples)) if samples else 0.0


def check_input(velk, source, work):
    """Problems found for one input, as text lines."""
    folder = work / source.stem
    shutil.copytree(source.parent, folder, ignore=shutil.ignore_patterns("expected"))
    for options, output in ((["-M"], "piece.mid"), ([], "piece.sco")):
        run = subprocess.run([velk, "-s", *options, source.name, output], cwd=folder,
                             stdin=subprocess.DEVNULL, capture_output=True)
        if run.returncode != 0:
            return [f"velk {' '.join(options)} exited with {run.returncode}"]
    notes = score_notes((folder / "piece.sco").read_text())
    if not notes:
        return ["the score has no notes to play"]
    seconds, samples, channels = rendered(folder)
    last_end = max(end for _, end in notes)
    last_start, last_start_end = max(notes)
    problems = []
    if seconds < last_end:
        problems.append(f"{seconds:.2f} s of audio, the last note ends at {last_end:.2f} s")
    whole = rms(samples)
    if whole < LEVEL_FLOOR:
        problems.append(f"silent: RMS {whole:.1f} of 32768")
    window = samples[int(last_start * RATE) * channels:int(last_start_end * RATE + 1) * channels]
    if rms(window) < LEVEL_FLOOR:
        problems.append(f"silent from {last_start:.2f} s to {last_start_end:.2f} s, where the last note starts")
    print(f"     {seconds:.2f} s of audio for {len(notes)} notes ending at {last_end:.2f} s, "
          f"RMS {whole:.0f}, {rms(window):.0f} under the last note")
    return problems


def check_programs(velk, source, work):
    """The first input with programs chosen renders other audio than without them."""
    folder = work / (source.stem + "-programs")
    shutil.copytree(source.parent, folder, ignore=shutil.ignore_patterns("expected"))
    for options, output in (([], "plain.mid"), (["--program", "1=strings", "--program", "2=fretless bass"], "chosen.mid")):
        run = subprocess.run([velk, "-s", "-M", *options, source.name, output], cwd=folder,
                             stdin=subprocess.DEVNULL, capture_output=True)
        if run.returncode != 0:
            return [f"velk -M {' '.join(options)} exited with {run.returncode}"]
    _, plain, _ = rendered(folder, "plain.mid", "plain.wav")
    _, chosen, _ = rendered(folder, "chosen.mid", "chosen.wav")
    size = min(len(plain), len(chosen))
    difference = rms([a - b for a, b in zip(plain[:size:7], chosen[:size:7])])
    print(f"     RMS {difference:.0f} between the renderings with and without programs")
    return [] if difference > 10 * LEVEL_FLOOR else ["the programs chosen do not change the sound"]


# Two notes 600,000 beats apart at 4000 beats a minute: 288,000,000 ticks, past 2^28.
LONG_GAP = """te(4000)
i1 = 5 0 -2 {
p2 600000
p3 .5
p4 db 80
p5 60
}
"""


def check_long_gap(velk, work):
    """A delta time past 2^28 ticks loads without complaint, and the note after it sounds."""
    folder = work / "long-gap"
    folder.mkdir()
    (folder / "gap.vk").write_text(LONG_GAP)
    run = subprocess.run([velk, "-s", "-M", "-T", "gap.vk", "gap.mid"], cwd=folder,
                         stdin=subprocess.DEVNULL, capture_output=True)
    if run.returncode != 0:
        return [f"velk exited with {run.returncode}"]
    rate = 8000  # 2.5 hours of audio, most of it silence
    said = render(folder, "gap.mid", "gap.wav", rate)
    problems = [f"fluidsynth said: {said.strip()}"] if "nvalid" in said else []
    with wave.open(str(folder / "gap.wav")) as w:
        frames, channels = w.getnframes(), w.getnchannels()
        w.setpos(int(9000 * rate))  # the second note, at 9000 s
        tail = array.array("h", w.readframes(rate // 4))
    (folder / "gap.wav").unlink()
    if frames < 9000 * rate:
        problems.append(f"{frames / rate:.0f} s of audio, the second note starts at 9000 s")
    if rms(tail) < LEVEL_FLOOR:
        problems.append("silent after the gap")
    print(f"     {frames / rate:.0f} s of audio, RMS {rms(tail):.0f} after the gap ({channels} channels)")
    return problems


def main():
    if shutil.which("fluidsynth") is None or not SOUND_FONT.is_file():
        print("fluidsynth or its sound font is missing (apt-get install fluidsynth fluid-soundfont-gm): skipped")
        return SKIPPED
    velk = str(pathlib.Path(sys.argv[1]).resolve())
    inputs = [pathlib.Path(p).resolve() for p in sys.argv[2:]]
    if not inputs:
        print(__doc__)
        return 1
    with tempfile.TemporaryDirectory(prefix="velk-fluidsynth-") as work:
        checks = [(s.name, lambda s=s: check_input(velk, s, pathlib.Path(work))) for s in inputs]
        checks.append((inputs[0].name + " with programs", lambda: check_programs(velk, inputs[0], pathlib.Path(work))))
        checks.append(("a gap past 2^28 ticks", lambda: check_long_gap(velk, pathlib.Path(work))))
        failed = checks_report.report(checks)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
