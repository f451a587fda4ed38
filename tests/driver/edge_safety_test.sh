#!/usr/bin/env bash
# The disk edge keeps the user's files: streams are written through, never renamed over; a
# run that fails at its setup replaces nothing; a dangling link that would become another
# output is refused; long names are not refused for a temporary suffix; FIFOs, devices and
# inputs too large for the run are refused at once.
#   edge_safety_test.sh VELK
set -u
velk=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }
printf 'i1 = 3 0 2 {\np2 1\np3 1\n}\n' > in.vk

# Streams: /dev/stdout, /dev/stderr and /proc/self/fd/N onto files the shell opened to append.
printf 'line1\nline2\n' > all.log
"$velk" -s in.vk /dev/stdout >> all.log 2>/dev/null || fail "a score to /dev/stdout failed"
[ "$(head -2 all.log)" = "$(printf 'line1\nline2')" ] || fail "/dev/stdout: the earlier lines are gone"
tail -c 3 all.log | grep -q '^e$' || fail "/dev/stdout: the score is not after them"
printf 'earlier\n' > err.log
"$velk" -s -l /dev/stderr in.vk out.sco 2>> err.log || fail "a log to /dev/stderr failed"
[ "$(head -1 err.log)" = earlier ] || fail "/dev/stderr: the earlier line is gone"
grep -q 'Input' err.log || fail "/dev/stderr: the log is not there"
printf 'earlier\n' > fd.log
"$velk" -s in.vk /proc/self/fd/7 7>> fd.log 2>/dev/null || fail "a score to /proc/self/fd/7 failed"
[ "$(head -1 fd.log)" = earlier ] || fail "/proc/self/fd/7: the earlier line is gone"
tail -c 3 fd.log | grep -q '^e$' || fail "/proc/self/fd/7: the score is not after it"
ls -A | grep -q velk && fail "a stream output left a new file beside its target"
rm -f out.sco

# A run that fails at its setup keeps every earlier output as it was.
mkdir somefolder
setup_case() {  # label, then the environment and the arguments
  local label=$1
  shift
  printf 'old log\n' > run.log
  printf 'old x\n' > run.x
  printf 'old score\n' > run.sco
  env "$@" > /dev/null 2> screen && fail "$label: the run succeeded"
  [ "$(cat run.log)" = "old log" ] || fail "$label: the log was replaced"
  [ "$(cat run.x)" = "old x" ] || fail "$label: the -x file was replaced"
  [ "$(cat run.sco)" = "old score" ] || fail "$label: the score was replaced"
  grep -q ERROR screen || fail "$label: no error on the screen"
  ls -A | grep -q velk && fail "$label: a new file was left behind"
}
setup_case "a picture in a missing folder" "$velk" -s -l run.log -x run.x -p nodir/p.svg in.vk run.sco
setup_case "a picture that is a folder" "$velk" -s -l run.log -x run.x -p somefolder in.vk run.sco
setup_case "a log in a missing folder" "$velk" -s -x run.x -l nodir/run.log in.vk run.sco
setup_case "a missing temporary folder" TMPDIR=/nonexistent "$velk" -s -l run.log -x run.x in.vk run.sco

# A dangling link to another output's name is that output.
ln -s tgt.sco dl.sco
"$velk" -s -x dl.sco in.vk tgt.sco > /dev/null 2> screen && fail "a dangling link onto the score was taken"
grep -q "multiple times" screen || fail "the dangling link: no clash reported"
[ -e tgt.sco ] && fail "the dangling link: tgt.sco was written"
ln -s in.vk li.sco
"$velk" -s in.vk li.sco > /dev/null 2>&1 && fail "a link to the input was taken as the output"
[ "$(cat in.vk)" = "$(printf 'i1 = 3 0 2 {\np2 1\np3 1\n}')" ] || fail "the input was changed"

# Permission bits are kept; a name of 250 bytes is written, not refused for a suffix.
printf 'old\n' > kept.sco
chmod 640 kept.sco
"$velk" -s in.vk kept.sco 2>/dev/null || fail "replacing kept.sco failed"
[ "$(stat -c %a kept.sco)" = 640 ] || fail "the permission bits changed: $(stat -c %a kept.sco)"
long=$(printf 'n%.0s' $(seq 246)).sco
"$velk" -s in.vk "$long" > /dev/null 2> screen || fail "a 250-byte name was refused: $(cat screen)"
[ -s "$long" ] || fail "the 250-byte name was not written"
rm -f "$long"

# FIFOs and devices are refused at once, as includes and as inputs, and so is an input
# larger than the combined text may be, before it is read.
mkfifo ff
printf '#include |ff|\n' > fi.vk
timeout 10 "$velk" -s fi.vk o.sco > /dev/null 2> screen
[ $? = 1 ] || fail "a FIFO as an include was not refused"
grep -q 'Include file "ff" is a FIFO or a socket, not a file.' screen || fail "the FIFO include: $(cat screen)"
timeout 10 "$velk" -s ff o.sco > /dev/null 2> screen
[ $? = 1 ] || fail "a FIFO as the input was not refused"
grep -q 'The input "ff" is a FIFO or a socket, not a file.' screen || fail "the FIFO input: $(cat screen)"
timeout 10 "$velk" -s /dev/zero o.sco > /dev/null 2> screen
grep -q 'The input "/dev/zero" is a device, not a file.' screen || fail "a device as the input: $(cat screen)"
truncate -s 300M big.vk
timeout 10 "$velk" -s big.vk o.sco > /dev/null 2> screen
grep -q 'exceeds 268435456 bytes' screen || fail "a 300 MB input: $(cat screen)"
# A pipe given on the command line is read.
"$velk" -s /dev/stdin o.sco < in.vk > /dev/null 2>&1 || fail "the standard input named /dev/stdin was refused"
[ -e o.sco ] && [ -e ff ] || fail "o.sco was not written"

[ $failures = 0 ] || exit 1
echo "every edge case kept the user's files"
