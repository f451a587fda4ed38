#!/usr/bin/python3
"""The outputs of the end-to-end cases about values at the edges, read by their clients.

    check_clients.py xmllint VELK CASES_DIR
        runs every safe_value_* case and checks each SVG picture it writes with xmllint
        (Debian's libxml2-utils); exit status 77 (skipped) when xmllint is not installed.
    check_clients.py csound VELK CASES_DIR COUNT_ORC
        runs the same cases and plays each score of a completed run with Csound and COUNT_ORC,
        which prints one marker line per note: Csound must take every i statement, with a clean
        log; exit status 77 (skipped) when csound is not installed.
"""

import re
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

CASE_PREFIX = "safe_value_"
CSOUND_FLAGS = ["-+msg_color=0", "-n", "-d", "-m0"]
I_STATEMENT = re.compile(r"^\s*i", re.M)
MARKER = re.compile(r"^velk-note \d+$", re.M)


def run_case(velk, case, scratch):
    """Runs the case's command in a copy of its inputs; the status and the copy's folder."""
    work = scratch / case.name
    shutil.copytree(case, work, ignore=shutil.ignore_patterns("expected"))
    args = (case / "cmd").read_text().split()
    done = subprocess.run([velk, *args], cwd=work, stdin=subprocess.DEVNULL, capture_output=True)
    return done.returncode, work


def xmllint_problems(work):
    problems = []
    for svg in sorted(work.glob("*.svg")):
        done = subprocess.run(["xmllint", "--noout", str(svg)], capture_output=True, text=True)
        if done.returncode != 0:
            problems.append(f"{svg.name}: {done.stderr.strip()}")
    return problems


def csound_problems(work, status, count_orc):
    if status != 0:
        return []  # a failed run leaves no score
    problems = []
    for score in sorted(work.glob("*.sco")):
        done = subprocess.run(["csound", *CSOUND_FLAGS, str(count_orc), str(score)], cwd=work,
                              stdin=subprocess.DEVNULL, capture_output=True)
        log = (done.stdout + done.stderr).decode("latin-1")
        written = len(I_STATEMENT.findall(score.read_text()))
        played = len(MARKER.findall(log))
        if done.returncode != 0:
            problems.append(f"{score.name}: csound ended with status {done.returncode}")
        bad = [line for line in log.splitlines()
               if "sread:" in line.lower() or ("error" in line.lower() and line.strip() != "0 errors in performance")]
        if bad:
            problems.append(f"{score.name}: " + " | ".join(bad))
        if played != written:
            problems.append(f"{score.name}: csound played {played} notes of {written}")
    return problems


def main():
    mode, velk, cases_dir = sys.argv[1], sys.argv[2], Path(sys.argv[3])
    tool = "xmllint" if mode == "xmllint" else "csound"
    if shutil.which(tool) is None:
        print(f"{tool} is not installed: skipped")
        return 77
    cases = sorted(p for p in cases_dir.iterdir() if p.name.startswith(CASE_PREFIX))
    if not cases:
        print(f"no {CASE_PREFIX}* case in {cases_dir}")
        return 1
    failures = 0
    with tempfile.TemporaryDirectory(prefix="velk-clients-") as scratch:
        for case in cases:
            status, work = run_case(velk, case, Path(scratch))
            if mode == "xmllint":
                problems = xmllint_problems(work)
            else:
                problems = csound_problems(work, status, Path(sys.argv[4]))
            for problem in problems:
                print(f"{case.name}: {problem}")
            failures += bool(problems)
    print(f"{len(cases)} cases, {failures} with problems")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
