#!/usr/bin/env bash
# Runs that meet the machine's limits fail cleanly: a temporary file that cannot be written
# (a full disk, here a file-size limit) and memory that cannot be had are clear errors with
# exit status 1, the previous score stays as it was and nothing is left behind.
#   limits_test.sh VELK [memory]   ("memory" also runs the out-of-memory case; sanitizer
#                                   builds leave it out, their memory map needs no limit)
set -u
velk=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/tmp"
failures=0

# check NAME STATUS EXPECTED-TEXT: the run's status, its screen and what it left
check() {
  local name=$1 status=$2 text=$3
  if [ "$status" != 1 ]; then echo "$name: status $status, not 1"; failures=1; fi
  if ! grep -qF "$text" "$work/screen"; then echo "$name: no \"$text\" in:"; cat "$work/screen"; failures=1; fi
  if [ -n "$(ls -A "$work/tmp")" ]; then echo "$name: the temporary folder is not empty"; failures=1; fi
  if ls "$work" | grep -q '\.velk'; then echo "$name: an unfinished output was left behind"; failures=1; fi
  if [ "$(cat "$work/out.sco")" != "the previous score" ]; then echo "$name: the previous score changed"; failures=1; fi
}

printf 'the previous score\n' > "$work/out.sco"
python3 -c "
import sys
sys.stdout.write('; ' + 'x' * 70 + '\n')
for k in range(3000): sys.stdout.write('; a line of comment to fill the temporary file, number %d\n' % k)
sys.stdout.write('i1 = 4 0 2 {\np2 1\np3 1\np4 1\n}\n')" > "$work/big.vk"
# A file-size limit stands in for a full disk: with SIGXFSZ ignored a write past it fails.
( trap '' XFSZ; ulimit -f 64; TMPDIR="$work/tmp" "$velk" -s "$work/big.vk" "$work/out.sco" 2>"$work/screen" )
check "full temporary file" $? "ERROR: Can't write the temporary file (File too large)."

if [ "${2:-}" = memory ]; then
  python3 -c "import sys; sys.stdout.write(';' + 'y' * (120 << 20) + '\n')" > "$work/wide.vk"
  ( ulimit -v 100000; TMPDIR="$work/tmp" "$velk" -s "$work/wide.vk" "$work/out.sco" 2>"$work/screen" )
  check "out of memory" $? "Yikes, out of memory!"
  # A block of a hundred million events whose next statement is refused fails before its
  # events are made: within the same 100 MB, where the events alone would take 2.4 GB.
  printf 'i1 = 3 0 -99999999 {\np2 1\np4 1\n}\n' > "$work/bad_block.vk"
  ( ulimit -v 100000; TMPDIR="$work/tmp" "$velk" -s "$work/bad_block.vk" "$work/out.sco" 2>"$work/screen" )
  check "bad block" $? "P-field out of bounds! (More than specified in i-header)"
fi
[ $failures = 0 ] && echo "limits met cleanly"
exit $failures
