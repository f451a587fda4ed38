#!/usr/bin/env bash
# A run ended by a signal leaves nothing behind: no temporary file, no unfinished output
# beside its target, and the previous score and log as they were. Velk is held in its include
# pre-pass reading its input, the standard input ("-"), from a pipe nobody writes to, then
# ended by each signal in turn; at the end a large run is killed (SIGKILL, which no handler
# sees) while it writes its score.
set -u
velk=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf 'the previous score\n' > "$work/out.sco"
printf 'the previous log\n' > "$work/out.log"
mkdir "$work/tmp"
# A background command of a script starts with SIGINT and SIGQUIT ignored; this gives velk the
# defaults back and becomes it (GNU env's --default-signal does the same, but only GNU's). Python
# itself ignores SIGPIPE and SIGXFSZ, so those are given back too. The standard input is a
# pipe whose writing end velk itself holds, so it waits on it for ever.
defaults='import os, signal, sys
for s in ("SIGINT", "SIGTERM", "SIGQUIT", "SIGPIPE", "SIGXFSZ"): signal.signal(getattr(signal, s), signal.SIG_DFL)
r, w = os.pipe()
os.dup2(r, 0)
os.set_inheritable(w, True)
os.execv(sys.argv[1], sys.argv[1:])'
# The files in the work folder that process $1 has open: its outputs (unnamed or beside their
# targets) and the temporary file.
open_here() {
  local n=0 fd
  for fd in /proc/"$1"/fd/*; do
    case "$(readlink "$fd" 2>/dev/null)" in "$work"/*) n=$((n + 1)) ;; esac
  done
  echo $n
}
for signal in INT TERM HUP QUIT PIPE ALRM XFSZ USR1; do
  TMPDIR="$work/tmp" python3 -c "$defaults" "$velk" -s -l "$work/out.log" - "$work/out.sco" 2>/dev/null &
  pid=$!
  # The run has opened its outputs and the temporary file once it holds three files here.
  for _ in $(seq 100); do
    [ "$(open_here $pid)" -ge 3 ] && break
    sleep 0.05
  done
  if [ "$(open_here $pid)" -lt 3 ]; then echo "SIG$signal: the outputs were not opened"; kill -9 $pid; exit 1; fi
  kill -s $signal $pid
  for _ in $(seq 100); do kill -0 $pid 2>/dev/null || break; sleep 0.05; done
  if kill -0 $pid 2>/dev/null; then echo "SIG$signal did not end velk"; kill -9 $pid; exit 1; fi
  wait $pid
  status=$?
  if [ -n "$(ls -A "$work/tmp")" ]; then echo "SIG$signal left the temporary file behind"; exit 1; fi
  if ls "$work" | grep -q '\.velk'; then echo "SIG$signal left an unfinished output behind"; exit 1; fi
  if [ "$(cat "$work/out.sco")" != "the previous score" ]; then echo "SIG$signal changed the previous score"; exit 1; fi
  if [ "$(cat "$work/out.log")" != "the previous log" ]; then echo "SIG$signal changed the previous log"; exit 1; fi
  if [ $status -lt 128 ]; then echo "SIG$signal: velk did not end by the signal (status $status)"; exit 1; fi
done
echo "nothing left behind after each signal"

# SIGKILL in the middle of a large score: nothing is left beside the output (the unfinished
# score has no name), and the previous score stays as it was.
python3 -c 'print("i1 = 4 0 -3000000 {\np2 .01\np3 .5\np4 < 1 9 >\n}")' > "$work/large.vk"
TMPDIR="$work/tmp" "$velk" -s "$work/large.vk" "$work/out.sco" 2>/dev/null &
pid=$!
for _ in $(seq 200); do
  [ "$(open_here $pid)" -ge 2 ] && break
  sleep 0.02
done
# Some of the score is written before the kill.
sleep 0.3
kill -9 $pid 2>/dev/null
wait $pid 2>/dev/null
if [ "$(cat "$work/out.sco")" != "the previous score" ]; then echo "SIGKILL changed the previous score"; exit 1; fi
left=$(ls -A "$work" | grep -v -x -e out.sco -e out.log -e tmp -e large.vk)
if [ -n "$left" ]; then echo "SIGKILL left files behind: $left"; exit 1; fi
if [ -n "$(ls -A "$work/tmp")" ]; then echo "SIGKILL left the temporary file behind"; exit 1; fi
echo "nothing left behind after SIGKILL"
