"""Csound runs Velk from a .csd in another folder than its own: <CsScore bin="velk --csd
../piece/piece.csd"> finds the include beside the .csd, and Velk's messages count lines from the
top of the .csd and name it, in both the specified form and --diagnostics=gnu.

  check_csd_folder.py VELK

Exits 77 (skipped) when csound is not installed.
"""

import os
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile

CSD = """<CsoundSynthesizer>
<CsOptions>
</CsOptions>
<CsInstruments>
sr = 44100
ksmps = 32
nchnls = 1
instr 1
  prints "velk-note %d\\\\n", p4
endin
</CsInstruments>
<CsScore bin="{bin}">
; the tune is beside this file, not in the folder Csound runs in
#include |notes.inc|
i1 = 4 0 2 {{
p2 1
p3 .5
p4 {value}
}}
</CsScore>
</CsoundSynthesizer>
"""
NOTES = "i1 = 4 0 3 {\np2 1\np3 .5\np4 in 1 2 3\n}\n"


def run_csound(velk_dir, scratch, bin_line, value):
    piece = scratch / "piece"
    elsewhere = scratch / "elsewhere"
    for folder in (piece, elsewhere):
        shutil.rmtree(folder, ignore_errors=True)
        folder.mkdir()
    (piece / "piece.csd").write_text(CSD.format(bin=bin_line, value=value))
    (piece / "notes.inc").write_text(NOTES)
    env = dict(os.environ, PATH=str(velk_dir) + os.pathsep + os.environ.get("PATH", ""))
    done = subprocess.run(["csound", "-+msg_color=0", "-n", "-d", "-m0", "../piece/piece.csd"],
                          cwd=elsewhere, env=env, stdin=subprocess.DEVNULL, capture_output=True)
    return done.returncode, (done.stdout + done.stderr).decode("latin-1")


def main(argv):
    if len(argv) != 2:
        print(__doc__)
        return 2
    if not shutil.which("csound"):
        print("csound is not installed: skipped")
        return 77
    velk_dir = pathlib.Path(argv[1]).resolve().parent
    wrong = []
    with tempfile.TemporaryDirectory(prefix="velk-csd-") as scratch:
        scratch = pathlib.Path(scratch)
        # A good piece plays its five notes, three of them from the include.
        status, log = run_csound(velk_dir, scratch, "velk --csd ../piece/piece.csd", "in 7")
        notes = sorted(re.findall(r"^velk-note (\d+)$", log, re.M))
        if status != 0 or notes != ["1", "2", "3", "7", "7"]:
            wrong.append(f"the piece did not play its notes (status {status}, notes {notes}):\n{log}")
        # An error on line 18 of the .csd (line 6 of the score section) names the .csd and line 18.
        status, log = run_csound(velk_dir, scratch, "velk --csd ../piece/piece.csd", "c#4")
        if not re.search(r'^ERROR: Line \d+ \(in "\.\./piece/piece\.csd", line 18\): Data is out of bounds\.$',
                         log, re.M):
            wrong.append(f"no error at line 18 of the .csd:\n{log}")
        status, log = run_csound(velk_dir, scratch, "velk --diagnostics=gnu --csd ../piece/piece.csd", "c#4")
        if not re.search(r"^\.\./piece/piece\.csd:18:4: error: Data is out of bounds\.$", log, re.M):
            wrong.append(f"no GNU message at line 18 of the .csd:\n{log}")
    for problem in wrong:
        print(problem)
    if not wrong:
        print("the .csd plays from another folder, and its messages name it at its own lines")
    return 1 if wrong else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
