"""wine_retry.py retries a run that failed in Wine, once, and never one that failed in velk.exe.

A stand-in for Wine (a small script) plays each outcome from a list, one per start; the test
checks which outcome the launcher passes on, how often it started the program and what it
noted.
"""

import os
import pathlib
import subprocess
import sys
import tempfile
import unittest

HERE = pathlib.Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))
from wine_retry import wine_failure  # noqa: E402

# Plays outcome number N (from the file OUTCOMES, one "status|stdout|stderr" a line) at its
# Nth start, N counted in the file STARTS.
FAKE_WINE = """#!/usr/bin/env python3
import os, sys
here = os.path.dirname(os.path.abspath(__file__))
starts = os.path.join(here, "STARTS")
n = len(open(starts).read()) if os.path.exists(starts) else 0
open(starts, "a").write("x")
status, out, err = open(os.path.join(here, "OUTCOMES")).read().splitlines()[n].split("|")
sys.stdout.write(out.replace("~", "\\n"))
sys.stderr.write(err.replace("~", "\\n"))
sys.exit(int(status))
"""

RECVMSG = "wine client error:0: recvmsg: Connection reset by peer~"
VELK_ERROR = "ERROR: No input file~"


class Launcher(unittest.TestCase):
    def play(self, *outcomes):
        """Runs the launcher once on the outcomes; returns (its result, starts, notes)."""
        with tempfile.TemporaryDirectory() as folder:
            folder = pathlib.Path(folder)
            wine = folder / "wine"
            wine.write_text(FAKE_WINE)
            wine.chmod(0o755)
            (folder / "OUTCOMES").write_text("\n".join(outcomes) + "\n")
            notes = folder / "retries.txt"
            env = dict(os.environ, VELK_WINE=str(wine), VELK_WINE_RETRIES=str(notes))
            done = subprocess.run([sys.executable, str(HERE / "wine_retry.py"), "velk.exe", "a.vk"],
                                  env=env, capture_output=True, text=True)
            starts = len((folder / "STARTS").read_text())
            noted = notes.read_text() if notes.exists() else ""
            return done, starts, noted

    def test_each_outcome(self):
        # (outcomes in order, starts, status and stderr passed on, retried)
        table = [
            (["0|score~|"], 1, 0, "", False),
            (["1||" + VELK_ERROR], 1, 1, "ERROR: No input file\n", False),
            # velk.exe's own failure with no message at all is still velk's when it ends with
            # 0: a run under -s prints nothing.
            (["0||"], 1, 0, "", False),
            (["1||" + RECVMSG, "1||" + VELK_ERROR], 2, 1, "ERROR: No input file\n", True),
            (["0||" + RECVMSG, "0|score~|"], 2, 0, "", True),
            (["1||", "1||" + VELK_ERROR], 2, 1, "ERROR: No input file\n", True),
            (["53||", "0|score~|"], 2, 0, "", True),
            (["1|Application could not be started, or no application associated with the "
              "specified file.~ShellExecuteEx failed: Environment variable not found.~|",
              "1||" + VELK_ERROR], 2, 1, "ERROR: No input file\n", True),
            # Retried once only: a second failure in Wine stands.
            (["1||" + RECVMSG, "1||" + RECVMSG, "0||"], 2, 1, RECVMSG.replace("~", "\n"), True),
        ]
        for outcomes, starts, status, stderr, retried in table:
            with self.subTest(outcomes=outcomes):
                done, started, noted = self.play(*outcomes)
                self.assertEqual(started, starts)
                self.assertEqual(done.returncode, status)
                self.assertEqual(done.stderr, stderr)
                self.assertEqual(bool(noted), retried)
                if retried:
                    self.assertIn("retried once: wine velk.exe a.vk", noted)

    def test_a_message_the_case_expects_is_not_wine_failing(self):
        wine_said = b"wine: something\n"
        self.assertIsNone(wine_failure(1, b"", wine_said, screen_expected=wine_said))
        self.assertIsNotNone(wine_failure(1, b"", wine_said))
        self.assertIsNotNone(wine_failure(0, b"", b"", screen_expected=b"Velk\n"))


if __name__ == "__main__":
    unittest.main()
