#!/usr/bin/env python3
"""Runs velk.exe under Wine, and once more when the run failed in Wine rather than in velk.exe.

  wine_retry.py VELK_EXE [ARGUMENT...]   (Wine itself from VELK_WINE)

As a program it stands where Wine would (the launcher of the examples' check, the zip's check
and the shell tests): the screen and the status of the run that counts are passed on as they
were. As a module it gives run_case.py the same judgement.

A run failed in Wine when Wine's loader or server spoke on either stream (a "wine client
error", "recvmsg", "Connection reset by peer", a "wine:" or "wineserver:" line, or "Application
could not be started" and "ShellExecuteEx failed", which Wine prints when it could not start
the program), when the status is one that
velk.exe never returns (velk ends with 0 or 1), or when nothing at all came out although
velk.exe writes a message with every status 1. Such a run is retried once, and only such a
run: a failure of velk.exe itself is never run again, and a second failure in Wine stands.
Each retry is noted in the file VELK_WINE_RETRIES (when set), which the phase's last test
counts and prints.
"""

import os
import subprocess
import sys

VELK_STATUSES = (0, 1)
WINE_MESSAGES = (b"wine client error", b"recvmsg", b"Connection reset by peer", b"wine: ",
                 b"wineserver:", b"Application could not be started", b"ShellExecuteEx failed")


def wine_failure(status, stdout, stderr, statuses=VELK_STATUSES, screen_expected=b""):
    """Why this run looks like a failure of Wine itself, or None when velk.exe ran.

    `statuses` are those the run may end with; `screen_expected` is the screen that a case
    expects (a message of Wine's that the case expects is not Wine failing), and a run that
    expects a screen but printed nothing counts as one that never started."""
    for message in WINE_MESSAGES:
        for stream in (stdout, stderr):
            if message in stream and message not in screen_expected:
                line = next(l for l in stream.splitlines() if message in l)
                return "Wine's message " + repr(line.decode("utf-8", "replace").strip())
    if status not in statuses:
        return f"status {status}, which velk.exe never returns"
    if not stdout and not stderr and (status != 0 or screen_expected):
        return f"no output at all (status {status})"
    return None


def note_retry(what, reason, on_screen=True):
    """Tells the phase's list of retries, and the screen when `on_screen`, that `what` runs
    again, and why."""
    line = f"Wine failed ({reason}); retried once: {what}"
    if on_screen:
        print(line, flush=True)
    notes = os.environ.get("VELK_WINE_RETRIES")
    if notes:
        with open(notes, "a", encoding="utf-8") as log:
            log.write(line + "\n")


def run_with_retry(command, on_screen=True, **options):
    """subprocess.run(command, capture_output=True, **options), run once more if Wine failed;
    the retry is noted as note_retry does."""
    done = subprocess.run(command, capture_output=True, **options)
    reason = wine_failure(done.returncode, done.stdout, done.stderr)
    if reason is None:
        return done
    note_retry(" ".join(os.path.basename(part) for part in command), reason, on_screen)
    return subprocess.run(command, capture_output=True, **options)


def main(argv):
    wine = os.environ.get("VELK_WINE")
    if len(argv) < 2 or not wine:
        print(__doc__, file=sys.stderr)
        return 2
    # The retry's note goes to the list alone: this program's screen is velk.exe's.
    done = run_with_retry([wine, *argv[1:]], on_screen=False, stdin=subprocess.DEVNULL)
    sys.stdout.buffer.write(done.stdout)
    sys.stdout.flush()
    sys.stderr.buffer.write(done.stderr)
    sys.stderr.flush()
    return done.returncode


if __name__ == "__main__":
    sys.exit(main(sys.argv))
