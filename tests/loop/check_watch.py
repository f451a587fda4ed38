"""End-to-end test of velk -w: started on a piece that includes a file, it must run again on
every kind of save (written in place, renamed over the old file, deleted and made again) of
the piece and of the include, keep the last good outputs through a failed run, and end with
exit status 0 on SIGINT and on SIGTERM, leaving nothing behind (its temporary folder empty,
no stray file beside the outputs). With --play, each new run first stops the playback of the
last one: a stand-in "csound" on PATH notes in a log when it starts and when SIGTERM stops it.

Every wait is for an observable change, with a generous bound: nothing here measures time.

Usage: check_watch.py VELK. Exit status 0 when every check passes, 1 otherwise.
"""

import os
import signal
import subprocess
import sys
import time

from loop_checks import BOUND, check, failures, scratch_folder, wait_for


def save(path, text):
    """Writes `text` as one change: a new file renamed over the old one, so that no run can see
    it half written (a busy machine can hold a writer between its truncation and its write for
    longer than the watch's settling time). The saves that test the other kinds of save write
    in place on purpose."""
    new = path.with_name(path.name + ".saving")
    new.write_text(text)
    os.replace(new, path)


def read(path):
    try:
        return path.read_text()
    except OSError:
        return ""


PIECE = "#include |level.inc|\ni{instrument} = 4 0 2 {{\np2 1\np3 1\np4 $level\n}}\n"


# A synthesizer that plays until it is stopped, noting its process, its score and its end.
PLAYER = """#!/bin/sh
log="$(dirname "$0")/player.log"
eval "score=\\${$#}"
child=
trap 'echo "stop $$" >> "$log"; [ -z "$child" ] || kill $child; exit 0' TERM
echo "start $$ $(grep -c '^i' "$score")" >> "$log"
sleep 600 &
child=$!
wait $child
"""


class Watch:
    def __init__(self, velk, folder, temporary, args, path=None):
        self.screen = folder / "screen.txt"
        env = dict(os.environ, TMPDIR=str(temporary))
        if path:
            env["PATH"] = f"{path}{os.pathsep}{env['PATH']}"
        self.process = subprocess.Popen([velk, "-s", "-w", *args], cwd=folder, stdin=subprocess.DEVNULL,
                                        stdout=subprocess.DEVNULL, stderr=self.screen.open("w"), env=env)

    def runs(self, kind):
        return read(self.screen).count(kind)

    def stop(self, sig):
        self.process.send_signal(sig)
        try:
            return self.process.wait(BOUND)
        except subprocess.TimeoutExpired:
            self.process.kill()
            return None


def main():
    velk = sys.argv[1]
    base = scratch_folder("velk-watch-")
    folder, temporary = base / "piece", base / "tmp"
    folder.mkdir()
    temporary.mkdir()
    piece, include, score, picture = (folder / n for n in ("piece.vk", "level.inc", "out.sco", "pic.svg"))
    piece.write_text(PIECE.format(instrument=1))
    include.write_text("#define level #1000#\n")
    watch = Watch(velk, folder, temporary, ["-p", "pic.svg", "piece.vk", "out.sco"])

    def reaches(text):
        return wait_for(lambda: text in read(score))

    check("the first run writes the score", reaches("i1    0.000  1.000  1000.000"), read(watch.screen))
    check("the first run prints its status line",
          wait_for(lambda: 'velk -w: run 1: wrote "out.sco": 1 block, 2 events, 2.00 secs.' in read(watch.screen)),
          read(watch.screen))

    include.write_text("#define level #2000#\n")  # the include, written in place
    check("a change to the include reaches the score", reaches("i1    0.000  1.000  2000.000"))

    save(piece, PIECE.format(instrument=2))  # the piece saved as Vim does: a new file renamed over it
    check("a piece renamed over the old one reaches the score", reaches("i2    0.000  1.000  2000.000"))

    piece.unlink()  # deleted, and after a moment made again
    time.sleep(0.3)
    piece.write_text(PIECE.format(instrument=3))
    check("a piece deleted and made again reaches the score", reaches("i3    0.000  1.000  2000.000"))

    new = folder / "level.inc.new"  # the include renamed over, in two writes
    with new.open("w") as f:
        f.write("#define level ")
        f.flush()
        f.write("#3000#\n")
    os.replace(new, include)
    check("an include renamed over the old one reaches the score", reaches("i3    0.000  1.000  3000.000"))

    # The picture is settled after the score: the run's status line says both are done.
    wait_for(lambda: "i3    0.000  1.000  3000.000" in read(picture))
    good_score, good_picture = read(score), read(picture)
    failed = watch.runs("1 error, outputs kept")
    save(piece, "i4 = 4 0 2 {\np2 1\np3 1\np7 1\n}\n")  # p7 of a block of 4
    check("a failed run says so in its status line", wait_for(lambda: watch.runs("1 error, outputs kept") > failed),
          read(watch.screen)[-400:])
    check("a failed run keeps the last good score and picture",
          read(score) == good_score and read(picture) == good_picture and "3000.000" in good_picture)
    save(piece, PIECE.format(instrument=5))
    check("the next good run writes again", reaches("i5    0.000  1.000  3000.000"))
    check("the picture follows the score", wait_for(lambda: "i5    0.000  1.000  3000.000" in read(picture)))

    status = watch.stop(signal.SIGINT)
    check("SIGINT ends the watch with exit status 0", status == 0, f"status {status}")
    check("SIGINT: the last status line says it stopped", read(watch.screen).rstrip().endswith("velk -w: stopped."))
    left = sorted(p.name for p in folder.iterdir())
    check("nothing is left beside the outputs", left == ["level.inc", "out.sco", "pic.svg", "piece.vk", "screen.txt"],
          str(left))
    check("the temporary folder is empty", not any(temporary.iterdir()))

    # SIGTERM ends it the same way, here while it waits for a missing include to appear.
    (folder / "other.vk").write_text("#include |missing.inc|\n")
    watch = Watch(velk, folder, temporary, ["other.vk", "other.sco"])
    wait_for(lambda: watch.runs("1 error, outputs kept") > 0)
    (folder / "missing.inc").write_text("i1 = 3 0 1 { p2 1 p3 1 }\n")
    check("an include that was missing is waited for", wait_for(lambda: "i1" in read(folder / "other.sco")),
          read(watch.screen)[-400:])
    status = watch.stop(signal.SIGTERM)
    check("SIGTERM ends the watch with exit status 0", status == 0, f"status {status}")
    check("the temporary folder is empty after SIGTERM", not any(temporary.iterdir()))

    # --play: each run stops the playback of the run before it, a failed run too, and the
    # end of the watch stops the last.
    bin_folder = base / "bin"
    bin_folder.mkdir()
    (bin_folder / "csound").write_text(PLAYER)
    (bin_folder / "csound").chmod(0o755)
    (folder / "piece.orc").write_text("instr 1\nendin\n")
    log = bin_folder / "player.log"
    save(piece, "i1 = 4 0 1 {\np2 1\np3 1\np4 1000\n}\n")
    watch = Watch(velk, folder, temporary, ["--play", "--orc", "piece.orc", "piece.vk", "play.sco"], bin_folder)

    def log_lines():
        return [line.split() for line in read(log).splitlines()]

    check("--play: the first run plays its score", wait_for(lambda: len(log_lines()) == 1), read(watch.screen)[-400:])
    save(piece, "i1 = 4 0 3 {\np2 1\np3 1\np4 1000\n}\n")
    check("--play: a new run stops the playback, then plays its own score", wait_for(lambda: len(log_lines()) == 3))
    save(piece, "i1 = 4 0 3 {\np2 1\np3 1\np7 1\n}\n")  # a failed run
    check("--play: a failed run stops the playback too", wait_for(lambda: len(log_lines()) == 4))
    save(piece, "i1 = 4 0 2 {\np2 1\np3 1\np4 1000\n}\n")
    check("--play: the next good run plays again", wait_for(lambda: len(log_lines()) == 5))
    status = watch.stop(signal.SIGINT)
    lines = log_lines()
    check("--play: each playback stops before the next starts, the last when the watch ends",
          status == 0 and [line[0] for line in lines] == ["start", "stop"] * 3
          and all(lines[k][1] == lines[k + 1][1] for k in (0, 2, 4)) and len({lines[k][1] for k in (0, 2, 4)}) == 3
          and [lines[k][2] for k in (0, 2, 4)] == ["1", "3", "2"], f"status {status}, {lines}")

    # The standard streams can't be watched or written again.
    for args in (["piece.vk", "-"], ["-p", "-", "piece.vk", "x.sco"], ["-", "x.sco"]):
        done = subprocess.run([velk, "-w", *args], cwd=folder, stdin=subprocess.DEVNULL, capture_output=True,
                              text=True, timeout=BOUND)
        check(f"-w {' '.join(args)}: refused", done.returncode == 1 and
              'ERROR: -w runs again on every change of the input: it needs the input and every output named as '
              'files, not "-".' in done.stderr and not (folder / "x.sco").exists(), done.stderr[-300:])

    # A command line no run could take ends the watch at once.
    done = subprocess.run([velk, "-w", "-p", "piece.vk", "piece.vk", "x.sco"], cwd=folder, stdin=subprocess.DEVNULL,
                          capture_output=True, text=True, timeout=BOUND)
    check("-w with one name for two files: refused at once",
          done.returncode == 1 and "You can't use a filename multiple times!" in done.stderr, done.stderr[-300:])

    if failures:
        print(f"{len(failures)} failed")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
