#!/usr/bin/env bash
# A run ended by a signal leaves nothing behind: no temporary file, no unfinished output
# beside its target, and the previous score and log as they were. Velk is held in its include pre-pass by
# an include file that is a FIFO nobody writes to, then ended by each signal in turn.
set -u
velk=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkfifo "$work/stall"
printf '#include |%s|\n' "$work/stall" > "$work/in.vk"
printf 'the previous score\n' > "$work/out.sco"
printf 'the previous log\n' > "$work/out.log"
mkdir "$work/tmp"
# A background command of a script starts with SIGINT and SIGQUIT ignored; this gives velk the
# defaults back and becomes it (GNU env's --default-signal does the same, but only GNU's). Python
# itself ignores SIGPIPE and SIGXFSZ, so those are given back too.
defaults='import os, signal, sys
for s in ("SIGINT", "SIGTERM", "SIGQUIT", "SIGPIPE", "SIGXFSZ"): signal.signal(getattr(signal, s), signal.SIG_DFL)
os.execv(sys.argv[1], sys.argv[1:])'
for signal in INT TERM HUP QUIT PIPE ALRM XFSZ USR1; do
  TMPDIR="$work/tmp" python3 -c "$defaults" "$velk" -s -l "$work/out.log" "$work/in.vk" "$work/out.sco" 2>/dev/null &
  pid=$!
  # The run has opened its outputs once their unfinished files stand beside the targets.
  for _ in $(seq 100); do
    [ "$(ls "$work" | grep -c '\.velk')" -ge 2 ] && break
    sleep 0.05
  done
  if [ "$(ls "$work" | grep -c '\.velk')" -lt 2 ]; then echo "SIG$signal: no unfinished outputs appeared"; kill -9 $pid; exit 1; fi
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
