"""--play-to with a real synthesizer: the section of a piece played by Csound (its score, with
the examples' orchestra) or by FluidSynth (its -M file, with Debian's General MIDI sound font)
into a WAV file, which must hold sound (RMS above silence) for about as long as the section
lasts, not the whole piece. Without the synthesizer on PATH, velk must say which package to
install and still write its output, with exit status 0.

Usage: check_play.py VELK EXAMPLES_DIR csound|fluidsynth. Exit status 0 when every check
passes, 1 otherwise, 77 (reported as skipped) when that synthesizer or its sound font is
missing (the check without a synthesizer runs all the same).
"""

import array
import math
import os
import pathlib
import shutil
import subprocess
import sys
import wave

from loop_checks import check, failures, scratch_folder

# -60 dB below full scale: far under any note either synthesizer plays.
LEVEL_FLOOR = 32768 * 10 ** (-60 / 20)
SOUND_FONT = pathlib.Path("/usr/share/sounds/sf2/FluidR3_GM.sf2")

PIECE = """\
te(0 16 60 120 f)
i1 = 5 0 16 {
p2 1
p3 .9
p4 db 70
p5 (op) no c4 e4 g4
}
"""


def sound(path):
    """(seconds, RMS) of a 16-bit WAV file."""
    with wave.open(str(path)) as w:
        frames = w.getnframes()
        samples = array.array("h", w.readframes(frames))
        rate = w.getframerate()
    rms = math.sqrt(sum(s * s for s in samples) / len(samples)) if samples else 0.0
    return frames / rate, rms


def section_end(score):
    """The latest end of the section's notes, in seconds."""
    ends = [float(l.split()[1]) + float(l.split()[2]) for l in score.splitlines() if l.startswith("i")]
    return max(ends)


def main():
    velk, examples, synthesizer = sys.argv[1], pathlib.Path(sys.argv[2]), sys.argv[3]
    folder = scratch_folder("velk-play-")
    (folder / "piece.vk").write_text(PIECE)
    midi = synthesizer == "fluidsynth"
    out = "piece.mid" if midi else "piece.sco"
    options = ["-s", "-T", "--from", "4", "--to", "12"] + (["-M"] if midi else ["--orc", str(examples / "velk.orc")])

    # No synthesizer on PATH: the package named, the output written all the same.
    bare = folder / "bare"
    bare.mkdir()
    done = subprocess.run([velk, *options, "--play-to", "none.wav", "piece.vk", out], cwd=folder,
                          capture_output=True, text=True, env=dict(os.environ, PATH=str(bare)))
    package = "(Debian's packages fluidsynth and fluid-soundfont-gm)" if midi else "(Debian's package csound)"
    check(f"without {synthesizer}: the package named, the output written",
          done.returncode == 0 and package in done.stderr and (folder / out).stat().st_size > 0
          and not (folder / "none.wav").exists(), done.stderr[-300:])

    if not shutil.which(synthesizer) or (midi and not SOUND_FONT.exists()):
        print(f"skip: {synthesizer}{' or its sound font' if midi else ''} is not installed")
        return 1 if failures else 77

    # The section's score tells how long it lasts.
    subprocess.run([velk, "-s", "-T", "--from", "4", "--to", "12", "piece.vk", "section.sco"], cwd=folder, check=True, capture_output=True)
    subprocess.run([velk, "-s", "-T", "piece.vk", "whole.sco"], cwd=folder, check=True, capture_output=True)
    end = section_end((folder / "section.sco").read_text())
    whole = section_end((folder / "whole.sco").read_text())
    done = subprocess.run([velk, *options, "--play-to", "section.wav", "piece.vk", out], cwd=folder,
                          capture_output=True, text=True)
    check(f"{synthesizer}: velk plays the section and ends", done.returncode == 0, done.stderr[-300:])
    seconds, rms = sound(folder / "section.wav")
    check(f"{synthesizer}: the WAV file holds sound", rms > LEVEL_FLOOR, f"RMS {rms:.1f}")
    # The synthesizer lets the last note ring out (FluidSynth also plays the MIDI file's last
    # second of silence): a few seconds past the section's end, and well short of the piece.
    check(f"{synthesizer}: the WAV file lasts as the section does", end <= seconds <= end + 4 and seconds < whole,
          f"{seconds:.2f} s for a section of {end:.2f} s in a piece of {whole:.2f} s")
    if failures:
        print(f"{len(failures)} failed")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
