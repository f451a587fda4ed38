#!/usr/bin/env bash
# Replacing a file needs the right to write it: a read-only file of the user's, or another
# user's file in a folder the user may write, is refused with the system's reason and stays as
# it was. Run as root, the runs are made as the user "nobody" (setpriv), since root may write
# every file.
#   permission_test.sh VELK
set -u
velk=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
as_user=()
if [ "$(id -u)" = 0 ]; then
  command -v setpriv >/dev/null || { echo "setpriv is not installed: skipped"; exit 77; }
  as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
mkdir "$work/shared"
chmod 777 "$work/shared"  # a folder every user may write in
cd "$work/shared" || exit 1
printf 'i1 = 3 0 2 {\np2 1\np3 1\n}\n' > in.vk
chmod 644 in.vk
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }
"${as_user[@]}" "$velk" -s in.vk mine.sco 2>/dev/null || fail "the user cannot write a new score here"
# The user's own file, read-only.
printf 'read-only\n' > ro.sco
[ ${#as_user[@]} = 0 ] || chown 65534:65534 ro.sco
chmod 444 ro.sco
"${as_user[@]}" "$velk" -s in.vk ro.sco > /dev/null 2> screen && fail "a read-only score was replaced"
grep -q 'ERROR: Can'"'"'t open "ro.sco" (Permission denied).' screen || fail "read-only: $(cat screen)"
[ "$(cat ro.sco)" = read-only ] || fail "the read-only score changed"
# Another user's file (root's, made by the test) in the shared folder.
if [ ${#as_user[@]} != 0 ]; then
  printf 'theirs\n' > theirs.log
  chmod 644 theirs.log
  "${as_user[@]}" "$velk" -s -l theirs.log in.vk other.sco > /dev/null 2> screen && fail "another user's log was replaced"
  grep -q 'ERROR: Can'"'"'t open "theirs.log" (Permission denied).' screen || fail "another user's: $(cat screen)"
  [ "$(cat theirs.log)" = theirs ] && [ "$(stat -c %u theirs.log)" = 0 ] || fail "another user's log changed"
  [ -e other.sco ] && fail "the refused run wrote its score"
fi
ls -A | grep -q velk && fail "a new file was left behind"
[ $failures = 0 ] || exit 1
echo "no file the user may not write was replaced"
