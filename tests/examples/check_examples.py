"""Runs Velk's examples gallery (examples/*.vk).

Each example names its own command line in a comment, a line such as
"; Run:  velk -t tempo.vk tempo.sco": the options are the words between velk and the
example's file name, the last word the output file (.mid for a MIDI file). Every example
runs in a scratch copy of the examples folder (include files are found from the current
folder), so the screen text names the files as the comment does.

  check_examples.py golden VELK EXAMPLES_DIR [--launcher PROGRAM]
      compares the output file and the screen text (and the standard output, if any)
      byte for byte with EXAMPLES_DIR/expected/NAME.sco or NAME.mid, NAME.screen and
      NAME.stdout; the banner's build stamp is compared as "Velk (@BUILD@)". With
      VELK_UPDATE_EXAMPLES=1 in the environment it writes those files instead. With a
      launcher (Wine, for the Windows velk.exe) VELK runs through it, and the screen is
      compared apart from the console's line ends (CR LF); the output file still byte for
      byte.
  check_examples.py csound VELK EXAMPLES_DIR COUNT_ORC
      plays every score (all but the MIDI examples) with Csound twice: with COUNT_ORC,
      whose instruments print one marker line per note, to check that Csound played
      exactly as many notes as the score has i statements; and with the gallery's own
      orchestra velk.orc, without writing audio, to check that it plays every score
      without errors or samples out of range. Either run must end with status 0 and a
      log free of score read errors ("sread:"), of errors other than "0 errors in
      performance", and of undefined instruments. Exit status 77 (reported as
      skipped) when csound is not installed.

Exit status 0 when every example agrees, 1 otherwise.
"""

import os
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile

SKIPPED = 77
STAMP = re.compile(r"\nVelk \([^)\n]*\)\n")
STAMP_BYTES = re.compile(rb"\nVelk \([^)\n]*\)\n")
RUN_LINE = re.compile(r"^;\s*(?:Run:)?\s*velk\s+(.+?)\s*$", re.M)
CSOUND_FLAGS = ["-+msg_color=0", "-n", "-d", "-m0"]
I_STATEMENT = re.compile(r"^\s*i", re.M)
MARKER = re.compile(r"^velk-note \d+$", re.M)


def normalise(text):
    return STAMP.sub("\nVelk (@BUILD@)\n", text)


def command_of(example):
    """(options, output name) from the example's "velk ..." comment line."""
    found = RUN_LINE.search(example.read_text())
    if not found:
        raise ValueError(f"{example.name}: no '; Run:  velk ...' line")
    words = found.group(1).split()
    if len(words) < 2 or words[-2] != example.name:
        raise ValueError(f"{example.name}: the run line must end with {example.name} and an output name")
    return words[:-2], words[-1]


def run_velk(velk, examples_dir, scratch, example, launcher=None):
    """Runs one example in a fresh copy of the gallery; returns (status, output path, stdout, stderr)."""
    work = scratch / example.stem
    shutil.copytree(examples_dir, work, ignore=shutil.ignore_patterns("expected"))
    tmp = work / ".tmp"
    tmp.mkdir()
    options, output = command_of(example)
    # Wine gives a Windows program its TMP from WINETMP (as a Windows name: the Z: drive is /).
    env = dict(os.environ, TMPDIR=str(tmp), WINETMP="Z:" + str(tmp).replace("/", "\\"))
    command = [launcher, velk] if launcher else [velk]
    done = subprocess.run([*command, *options, example.name, output], cwd=work, env=env,
                          stdin=subprocess.DEVNULL, capture_output=True)
    screens = [done.stdout, done.stderr]
    if launcher:
        screens = [text.replace(b"\r\n", b"\n") for text in screens]
    return (done.returncode, work / output, *(normalise(text.decode("latin-1")) for text in screens))


def golden(velk, examples_dir, scratch, examples, launcher=None):
    expected_dir = examples_dir / "expected"
    update = os.environ.get("VELK_UPDATE_EXAMPLES") == "1"
    failures = 0
    for example in examples:
        status, output, stdout, screen = run_velk(velk, examples_dir, scratch, example, launcher)
        if status != 0:
            print(f"{example.name}: velk ended with status {status}\n{screen}")
            failures += 1
            continue
        # The bytes as written: a score with CR LF line ends must not pass for one with LF.
        data = output.read_bytes()
        if output.suffix != ".mid":
            data = STAMP_BYTES.sub(b"\nVelk (@BUILD@)\n", data)
        produced = {
            example.stem + output.suffix: data,
            example.stem + ".screen": screen.encode("latin-1"),
        }
        if stdout:
            produced[example.stem + ".stdout"] = stdout.encode("latin-1")
        if update:
            expected_dir.mkdir(exist_ok=True)
            stale = expected_dir / (example.stem + ".stdout")
            if not stdout and stale.exists():
                stale.unlink()
            for name, content in produced.items():
                (expected_dir / name).write_bytes(content)
            print(f"{example.name}: expected output written")
            continue
        if not stdout:
            produced[example.stem + ".stdout"] = b""
        for name, content in produced.items():
            path = expected_dir / name
            want = path.read_bytes() if path.exists() else (b"" if name.endswith(".stdout") else None)
            if want is None:
                print(f"{example.name}: no expected file {name} (refresh with VELK_UPDATE_EXAMPLES=1)")
                failures += 1
            elif want != content:
                print(f"{example.name}: {name} differs from the expected file\n--- produced:\n"
                      f"{content.decode('latin-1')[:4000]}")
                failures += 1
    return failures


def csound_log_problems(log):
    """The lines of a Csound log that tell of a defect in the score or the orchestra."""
    problems = []
    for line in log.splitlines():
        lower = line.lower()
        if "sread:" in lower or "not defined" in lower or "undefined" in lower:
            problems.append(line)
        elif "error" in lower and line.strip() != "0 errors in performance":
            problems.append(line)
        elif "samples out of range" in lower and re.search(r"[1-9]", line.split(":", 1)[-1]):
            problems.append(line)
    return problems


def run_csound(orchestra, score, cwd):
    done = subprocess.run(["csound", *CSOUND_FLAGS, str(orchestra), str(score)], cwd=cwd,
                          stdin=subprocess.DEVNULL, capture_output=True)
    return done.returncode, (done.stdout + done.stderr).decode("latin-1")


def played_by_csound(velk, examples_dir, scratch, examples, count_orc):
    failures = 0
    for example in examples:
        status, output, _, screen = run_velk(velk, examples_dir, scratch, example)
        if output.suffix == ".mid":
            continue
        if status != 0:
            print(f"{example.name}: velk ended with status {status}\n{screen}")
            failures += 1
            continue
        written = len(I_STATEMENT.findall(output.read_text()))
        for orchestra in (count_orc, examples_dir / "velk.orc"):
            code, log = run_csound(orchestra, output, output.parent)
            problems = csound_log_problems(log)
            played = len(MARKER.findall(log))
            wrong = []
            if code != 0:
                wrong.append(f"csound ended with status {code}")
            if problems:
                wrong.append("log lines: " + " | ".join(problems))
            if orchestra == count_orc and played != written:
                wrong.append(f"csound played {played} notes, the score has {written} i statements")
            if wrong:
                print(f"{example.name} with {orchestra.name}: " + "; ".join(wrong))
                failures += 1
            else:
                print(f"{example.name} with {orchestra.name}: ok" +
                      (f", {played} notes" if orchestra == count_orc else ""))
    return failures


def main(argv):
    launcher = None
    if "--launcher" in argv[:-1]:
        at = argv.index("--launcher")
        launcher = argv[at + 1]
        argv = argv[:at] + argv[at + 2:]
    if len(argv) < 4 or argv[1] not in ("golden", "csound") or (argv[1] == "csound" and len(argv) < 5):
        print(__doc__)
        return 1
    mode, velk, examples_dir = argv[1], str(pathlib.Path(argv[2]).resolve()), pathlib.Path(argv[3]).resolve()
    if mode == "csound" and shutil.which("csound") is None:
        print("csound is not installed (apt-get install csound): skipped")
        return SKIPPED
    examples = sorted(examples_dir.glob("*.vk"))
    if not examples:
        print(f"no examples in {examples_dir}")
        return 1
    with tempfile.TemporaryDirectory(prefix="velk-examples-") as scratch:
        scratch = pathlib.Path(scratch)
        if mode == "golden":
            failures = golden(velk, examples_dir, scratch, examples, launcher)
        else:
            failures = played_by_csound(velk, examples_dir, scratch, examples,
                                        pathlib.Path(argv[4]).resolve())
    print(f"{len(examples)} examples, {failures} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
