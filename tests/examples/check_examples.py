"""Runs Velk's examples gallery (examples/*.vk).

Each example names its own command line in a comment, a line such as
"; Run:  velk -t tempo.vk tempo.sco": the options are the words between velk and the
example's file name, the last word the output file (.mid for a MIDI file). Every example
runs in a scratch copy of the examples folder (include files are found from the current
folder), so the screen text names the files as the comment does.

  check_examples.py golden VELK EXAMPLES_DIR [--launcher PROGRAM]
      compares the output file and the screen text (and the standard output, if any)
      byte for byte with EXAMPLES_DIR/expected/NAME.sco or NAME.mid, NAME.screen and
      NAME.stdout; the banner's build stamp is compared as "Velk (@BUILD@)". Then it runs
      every example again with -p NAME.svg: the output file must not change, and the
      picture must equal EXAMPLES_DIR/expected/NAME.svg. With VELK_UPDATE_EXAMPLES=1 in the
      environment it writes those files instead, and the picture that the README shows
      (README_PICTURE, made by rsvg-convert from its example's picture). With a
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
  check_examples.py csd VELK EXAMPLES_DIR COUNT_ORC
      plays every .csd file of the gallery, whose <CsScore bin="velk"> section holds Velk
      source, with Csound, the folder of VELK first on PATH, so that Csound runs that velk
      on the section: as it stands, and with its orchestra replaced by COUNT_ORC to check
      that Csound played as many notes as Velk writes i statements for the section. Each
      run must end with status 0, "0 errors in performance", Velk's closing summary and a
      log as clean as above. Exit status 77 when csound is not installed.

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
CS_SCORE = re.compile(r'<CsScore bin="velk">\n(.*?)</CsScore>', re.S)
CS_INSTRUMENTS = re.compile(r"<CsInstruments>\n.*?</CsInstruments>", re.S)
# The README shows this example's picture, kept as a PNG file beside the guide.
README_EXAMPLE = "random.vk"
README_PICTURE = pathlib.Path("docs") / "pictures" / "random.png"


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


def run_velk(velk, examples_dir, scratch, example, extra=(), launcher=None):
    """Runs one example in a fresh copy of the gallery, with its options and `extra` ones
    (through `launcher`, when given); returns (status, output path, stdout, stderr)."""
    work = scratch / (example.stem + "".join(extra).replace(".", "-"))
    shutil.copytree(examples_dir, work, ignore=shutil.ignore_patterns("expected"))
    tmp = work / ".tmp"
    tmp.mkdir()
    options, output = command_of(example)
    # Wine gives a Windows program its TMP from WINETMP (as a Windows name: the Z: drive is /).
    env = dict(os.environ, TMPDIR=str(tmp), WINETMP="Z:" + str(tmp).replace("/", "\\"))
    command = [launcher, velk] if launcher else [velk]
    done = subprocess.run([*command, *options, *extra, example.name, output], cwd=work, env=env,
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
        status, output, stdout, screen = run_velk(velk, examples_dir, scratch, example, launcher=launcher)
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
        picture, problem = picture_of(velk, examples_dir, scratch, example, output.read_bytes(), launcher)
        if problem:
            print(f"{example.name}: {problem}")
            failures += 1
        else:
            produced[example.stem + ".svg"] = picture
        if stdout:
            produced[example.stem + ".stdout"] = stdout.encode("latin-1")
        if update:
            expected_dir.mkdir(exist_ok=True)
            stale = expected_dir / (example.stem + ".stdout")
            if not stdout and stale.exists():
                stale.unlink()
            for name, content in produced.items():
                (expected_dir / name).write_bytes(content)
            if example.name == README_EXAMPLE and not problem:
                write_readme_picture(examples_dir.parent / README_PICTURE, picture, scratch)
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


def picture_of(velk, examples_dir, scratch, example, without, launcher=None):
    """The example's picture (-p), and a problem when the run failed or its output file is not
    `without`, the output of the run without -p."""
    name = example.stem + ".svg"
    status, output, _, screen = run_velk(velk, examples_dir, scratch, example, ("-p", name), launcher)
    if status != 0:
        return None, f"with -p velk ended with status {status}\n{screen}"
    if output.read_bytes() != without:
        return None, f"with -p the output file {output.name} differs from the one without"
    return (output.parent / name).read_bytes(), None


def write_readme_picture(png, svg, scratch):
    """The README's picture: the SVG turned into PNG by rsvg-convert (librsvg2-bin)."""
    if shutil.which("rsvg-convert") is None:
        print(f"rsvg-convert is not installed: {png} is not refreshed")
        return
    source = scratch / "readme-picture.svg"
    source.write_bytes(svg)
    png.parent.mkdir(parents=True, exist_ok=True)
    subprocess.run(["rsvg-convert", "-w", "1200", "-o", str(png), str(source)], check=True,
                   stdin=subprocess.DEVNULL)
    print(f"{png} written")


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


def csd_problems(velk_dir, csd, cwd):
    """Problems of one Csound run of a .csd file that runs Velk, and the notes it played."""
    env = dict(os.environ, PATH=str(velk_dir) + os.pathsep + os.environ.get("PATH", ""))
    done = subprocess.run(["csound", *CSOUND_FLAGS, csd], cwd=cwd, env=env,
                          stdin=subprocess.DEVNULL, capture_output=True)
    log = (done.stdout + done.stderr).decode("latin-1")
    wrong = []
    if done.returncode != 0:
        wrong.append(f"csound ended with status {done.returncode}")
    if not re.search(r"^0 errors in performance$", log, re.M):
        wrong.append('no "0 errors in performance"')
    if "Global cumulative duration of all i-blocks" not in log:
        wrong.append("Velk did not finish a score")
    problems = csound_log_problems(log)
    if problems:
        wrong.append("log lines: " + " | ".join(problems))
    return wrong, len(MARKER.findall(log))


def played_from_csd(velk, examples_dir, scratch, count_orc):
    failures = 0
    pieces = sorted(examples_dir.glob("*.csd"))
    for csd in pieces:
        work = scratch / csd.stem
        shutil.copytree(examples_dir, work, ignore=shutil.ignore_patterns("expected"))
        text = csd.read_text()
        section = CS_SCORE.search(text)
        if not section:
            print(f'{csd.name}: no <CsScore bin="velk"> section')
            failures += 1
            continue
        (work / "section.vk").write_text(section.group(1))
        own = subprocess.run([velk, "-s", "section.vk", "section.sco"], cwd=work,
                             stdin=subprocess.DEVNULL, capture_output=True)
        if own.returncode != 0:
            print(f"{csd.name}: velk ended with status {own.returncode} on the section")
            failures += 1
            continue
        written = len(I_STATEMENT.findall((work / "section.sco").read_text()))
        counting = CS_INSTRUMENTS.sub(lambda _: "<CsInstruments>\n" + count_orc.read_text() + "</CsInstruments>", text)
        (work / "counting.csd").write_text(counting)
        for name in (csd.name, "counting.csd"):
            wrong, played = csd_problems(pathlib.Path(velk).parent, name, work)
            if name == "counting.csd" and played != written:
                wrong.append(f"csound played {played} notes, Velk wrote {written} i statements")
            if wrong:
                print(f"{csd.name} ({name}): " + "; ".join(wrong))
                failures += 1
            else:
                print(f"{csd.name} ({name}): ok" + (f", {played} notes" if name == "counting.csd" else ""))
    if not pieces:
        print(f"no .csd files in {examples_dir}")
        failures += 1
    return failures


def main(argv):
    launcher = None
    if "--launcher" in argv[:-1]:
        at = argv.index("--launcher")
        launcher = argv[at + 1]
        argv = argv[:at] + argv[at + 2:]
    if len(argv) < 4 or argv[1] not in ("golden", "csound", "csd") or (argv[1] != "golden" and len(argv) < 5):
        print(__doc__)
        return 1
    mode, velk, examples_dir = argv[1], str(pathlib.Path(argv[2]).resolve()), pathlib.Path(argv[3]).resolve()
    if mode != "golden" and shutil.which("csound") is None:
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
        elif mode == "csd":
            failures = played_from_csd(velk, examples_dir, scratch, pathlib.Path(argv[4]).resolve())
        else:
            failures = played_by_csound(velk, examples_dir, scratch, examples,
                                        pathlib.Path(argv[4]).resolve())
    played = len(list(examples_dir.glob("*.csd"))) if mode == "csd" else len(examples)
    print(f"{played} {'.csd files' if mode == 'csd' else 'examples'}, {failures} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
