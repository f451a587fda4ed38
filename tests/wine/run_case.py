"""Runs one end-to-end case (tests/e2e/cases/NAME) on the Windows velk.exe under Wine.

  run_case.py WINE VELK_EXE CASE_FOLDER

The case is run and compared as tests/e2e/e2e_runner.cpp does on Linux: the arguments from
"cmd", the inputs copied into a fresh working folder, and everything velk produced compared
byte for byte with expected/ (@status, @stdout, @stderr and every output file). No input may
change unless expected/ holds its new form, nothing else may be left in the working folder,
and the run's temporary folder (the prefix has no TEMP or TMP of its own, so WINETMP gives
velk its TMP) must be empty afterwards. Only the screen is compared apart from the console's
line ends (CR LF) and the build stamp ("Velk (@BUILD@)"); files must match to the byte.
A run that failed in Wine rather than in velk.exe (see wine_retry.py) is run once more, from a
fresh working folder.
Cases that name POSIX devices (/dev/full, /dev/zero) run too: Wine's Z: drive is the root
of this machine, so velk.exe meets the same devices.

Exit status 0 when everything agrees, 1 when not.
"""

import os
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile

from wine_retry import note_retry, wine_failure

STAMP = re.compile(rb"\nVelk \([^)\n]*\)\n")


def normalise_banner(data):
    return STAMP.sub(b"\nVelk (@BUILD@)\n", data)


def normalise_screen(data):
    return normalise_banner(data.replace(b"\r\n", b"\n"))


def visible(data):
    out = []
    for c in data:
        if c == 10:
            out.append("\\n\n")
        elif c == 9:
            out.append("\\t")
        elif c < 32 or c > 126:
            out.append(f"\\x{c:02x}")
        else:
            out.append(chr(c))
    return "".join(out)


def compare(what, expected, actual):
    if expected == actual:
        return True
    at = 0
    while at < len(expected) and at < len(actual) and expected[at] == actual[at]:
        at += 1
    print(f"MISMATCH in {what} at byte {at}\n--- expected ---\n{visible(expected)}\n"
          f"--- actual ---\n{visible(actual)}\n----------------")
    return False


def windows_path(path):
    """The name Wine gives a folder of this machine: its Z: drive is the root."""
    return "Z:" + str(path).replace("/", "\\")


def run_case(wine, velk, case_dir, scratch, may_retry):
    """True when everything agrees, False when not, or the reason why Wine failed when it did
    and `may_retry`."""
    expected_dir = case_dir / "expected"
    work, tmp = scratch / "work", scratch / "tmp"
    work.mkdir()
    tmp.mkdir()
    inputs = set()
    for entry in case_dir.iterdir():
        if entry.name in ("expected", "cmd", "@stdin"):
            continue
        if entry.is_dir():
            shutil.copytree(entry, work / entry.name)
        else:
            shutil.copyfile(entry, work / entry.name)
        inputs.add(entry.name)

    arguments = (case_dir / "cmd").read_text().split()
    env = dict(os.environ, WINETMP=windows_path(tmp), WINEDEBUG="-all")
    # "@stdin", when the case has one, is what velk reads on its standard input.
    stdin_file = case_dir / "@stdin"
    stdin = open(stdin_file, "rb") if stdin_file.exists() else subprocess.DEVNULL
    done = subprocess.run([wine, velk, *arguments], cwd=work, env=env, stdin=stdin,
                          capture_output=True)

    def expected_bytes(name):
        path = expected_dir / name
        return path.read_bytes() if path.exists() else b""

    if may_retry:
        screen = expected_bytes("@stdout") + expected_bytes("@stderr")
        reason = wine_failure(done.returncode, done.stdout, done.stderr, screen_expected=screen)
        if reason:
            return reason
    ok = True
    status = expected_bytes("@status") or b"0\n"
    ok &= compare("exit status", status, f"{done.returncode}\n".encode())
    ok &= compare("standard output", expected_bytes("@stdout"), normalise_screen(done.stdout))
    ok &= compare("standard error", expected_bytes("@stderr"), normalise_screen(done.stderr))
    if expected_dir.exists():
        for entry in sorted(expected_dir.iterdir()):
            if entry.name.startswith("@"):
                continue
            produced = work / entry.name
            if not produced.exists():
                print(f"MISSING output file {entry.name}")
                ok = False
                continue
            ok &= compare(f"file {entry.name}", entry.read_bytes(), normalise_banner(produced.read_bytes()))
    for entry in sorted(work.rglob("*")):
        if not entry.is_file():
            continue
        name = entry.relative_to(work).as_posix()
        if (expected_dir / name).exists():
            continue
        if name.split("/")[0] in inputs:
            ok &= compare(f"input file {name}", (case_dir / name).read_bytes(), entry.read_bytes())
        else:
            print(f"UNEXPECTED file left in the working folder: {name}")
            ok = False
    if any(tmp.iterdir()):
        print("LEFT BEHIND in the temporary folder: " + ", ".join(p.name for p in tmp.iterdir()))
        ok = False
    return ok


def main(argv):
    if len(argv) != 4:
        print(__doc__)
        return 2
    wine, velk = argv[1], str(pathlib.Path(argv[2]).resolve())
    case_dir = pathlib.Path(argv[3]).resolve()
    # A case whose files have names Windows cannot hold (a quote, say) is the POSIX systems'.
    unnamable = [p.name for p in case_dir.rglob("*") if any(c in p.name for c in '<>:"|?*\\')]
    if unnamable:
        print(f"skipped: Windows cannot name {unnamable}")
        return 77
    for may_retry in (True, False):
        with tempfile.TemporaryDirectory(prefix="velk-wine-") as scratch:
            outcome = run_case(wine, velk, case_dir, pathlib.Path(scratch), may_retry)
        if isinstance(outcome, bool):
            return 0 if outcome else 1
        note_retry(case_dir.name, outcome)
    return 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
