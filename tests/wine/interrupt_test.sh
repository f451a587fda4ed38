#!/usr/bin/env bash
# Ctrl-C ends a run of velk.exe and leaves nothing behind: no temporary file, no unfinished
# output beside its target, and the previous score as it was. Wine turns SIGINT into the
# console's Ctrl-C event. Velk is held in its include pre-pass reading its input, the standard
# input ("-"), from a FIFO which this script holds open and never writes to.
#   interrupt_test.sh WINE VELK_EXE
set -u
wine=$1
velk=$2
work=$(mktemp -d)
trap 'exec 3>&-; rm -rf "$work"' EXIT
mkfifo "$work/stall"
exec 3<>"$work/stall"
printf 'the previous score\n' > "$work/out.sco"
mkdir "$work/tmp"
cd "$work"
# velk.exe cannot end by itself while the FIFO is held open: a run that ends before its
# outputs appear never started in Wine, and is started once more (as wine_retry.py would).
start_velk() {
  WINETMP="Z:${work//\//\\}\\tmp" "$wine" "$velk" -s -l out.log - out.sco <&3 2>/dev/null &
  pid=$!
  # The run has opened its outputs once their unfinished files stand beside the targets.
  for _ in $(seq 200); do
    [ "$(ls | grep -c '\.velk')" -ge 2 ] && return 0
    kill -0 $pid 2>/dev/null || return 2
    sleep 0.05
  done
  return 1
}
started=0
start_velk || started=$?
if [ $started = 2 ]; then
  wait $pid
  note="Wine failed (velk.exe ended with status $? before its outputs appeared); retried once: interrupt_test.sh"
  echo "$note"
  [ -n "${VELK_WINE_RETRIES:-}" ] && echo "$note" >> "$VELK_WINE_RETRIES"
  rm -rf tmp/* ./*.velk*
  started=0
  start_velk || started=$?
fi
if [ $started != 0 ]; then echo "no unfinished outputs appeared"; kill -9 $pid; exit 1; fi
if [ -z "$(ls -A tmp)" ]; then echo "no temporary file in the run's TMP"; kill -9 $pid; exit 1; fi
kill -s INT $pid
for _ in $(seq 200); do kill -0 $pid 2>/dev/null || break; sleep 0.05; done
if kill -0 $pid 2>/dev/null; then echo "Ctrl-C did not end velk.exe"; kill -9 $pid; exit 1; fi
wait $pid
status=$?
failed=0
# 58 is the low byte of STATUS_CONTROL_C_EXIT, the status of a program ended by Ctrl-C.
if [ $status != 58 ]; then echo "velk.exe ended with status $status, not that of Ctrl-C (58)"; failed=1; fi
if [ -n "$(ls -A tmp)" ]; then echo "Ctrl-C left the temporary file behind"; failed=1; fi
if ls | grep -q '\.velk'; then echo "Ctrl-C left an unfinished output behind"; failed=1; fi
if [ "$(cat out.sco)" != "the previous score" ]; then echo "Ctrl-C changed the previous score"; failed=1; fi
[ $failed = 0 ] && echo "nothing left behind after Ctrl-C"
exit $failed
