#!/usr/bin/env bash
# velk.exe -w under Wine: it runs again when the piece or its include is saved (written in
# place, renamed over, deleted and made again), and Ctrl-C ends it with status 0 and nothing
# left behind. Polling is made an hour slow, so each change is seen through the folder's
# change notifications or not at all. Every wait is for something to appear, with a generous
# bound: nothing here measures time.
#   watch_test.sh WINE VELK_EXE
set -u
wine=$1
velk=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/tmp"
cd "$work"
piece() { printf '#include |level.inc|\ni%s = 4 0 2 {\np2 1\np3 1\np4 $level\n}\n' "$1"; }
piece 1 > piece.vk
printf '#define level #1000#\n' > level.inc
failed=0
# Whether out.sco holds the line $1 within the bound (600 looks, 0.05 s apart).
reaches() {
  for _ in $(seq 600); do
    grep -qF "$1" out.sco 2>/dev/null && return 0
    kill -0 $pid 2>/dev/null || break
    sleep 0.05
  done
  grep -qF "$1" out.sco 2>/dev/null
}
start_velk() {
  VELK_WATCH_POLL_MILLISECONDS=3600000 WINETMP="Z:${work//\//\\}\\tmp" "$wine" "$velk" -s -w piece.vk out.sco \
    </dev/null >/dev/null 2>screen.txt &
  pid=$!
}
start_velk
if ! reaches "i1    0.000  1.000  1000.000"; then
  if ! kill -0 $pid 2>/dev/null; then
    wait $pid
    note="Wine failed (velk.exe ended with status $? before its first run); retried once: watch_test.sh"
    echo "$note"
    [ -n "${VELK_WINE_RETRIES:-}" ] && echo "$note" >> "$VELK_WINE_RETRIES"
    rm -f out.sco
    start_velk
  fi
  reaches "i1    0.000  1.000  1000.000" || { echo "the first run wrote no score"; cat screen.txt; kill -9 $pid; exit 1; }
fi
# One change at a time, each waited for before the next.
step() {
  if reaches "$2"; then echo "ok   $1"; else echo "FAIL $1"; failed=1; fi
}
printf '#define level #2000#\n' > level.inc
step "the include written in place" "i1    0.000  1.000  2000.000"
piece 2 > piece.vk.new && mv piece.vk.new piece.vk
step "the piece renamed over the old one" "i2    0.000  1.000  2000.000"
rm piece.vk && sleep 0.3 && piece 3 > piece.vk
step "the piece deleted and made again" "i3    0.000  1.000  2000.000"
printf '#define level #3000#\n' > level.inc.new && mv level.inc.new level.inc
step "the include renamed over the old one" "i3    0.000  1.000  3000.000"
kill -s INT $pid
for _ in $(seq 600); do kill -0 $pid 2>/dev/null || break; sleep 0.05; done
if kill -0 $pid 2>/dev/null; then echo "Ctrl-C did not end the watch"; kill -9 $pid; exit 1; fi
wait $pid
status=$?
if [ $status != 0 ]; then echo "the watch ended with status $status, not 0"; failed=1; fi
if ! tr -d '\r' < screen.txt | tail -n 1 | grep -qx 'velk -w: stopped.'; then
  echo "the last line is not the watch's end:"; tail -n 3 screen.txt; failed=1
fi
left=$(ls | tr '\n' ' ')
if [ "$left" != "level.inc out.sco piece.vk screen.txt tmp " ]; then echo "left behind: $left"; failed=1; fi
if [ -n "$(ls -A tmp)" ]; then echo "a temporary file was left behind"; failed=1; fi
exit $failed
