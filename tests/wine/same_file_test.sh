#!/usr/bin/env bash
# On Windows one file has many spellings: another case, ".\", a drive path with backslashes.
# velk.exe knows a file by its identity, so a run whose output, log or include file is its
# input under another spelling is refused, and every file stays as it was.
#   same_file_test.sh WINE VELK_EXE
set -u
wine=$1
velk=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
printf '#include |Motif.INC|\ni1 = 3 0 2 {\np2 1\np3 1\n}\n' > piece.vk
printf '; a motif\n' > motif.inc
cp piece.vk piece.orig
cp motif.inc motif.orig
drive_path="Z:${work//\//\\}\\PIECE.VK"
failed=0
while IFS='|' read -r arguments named; do
  # shellcheck disable=SC2086  # the arguments are words on purpose
  screen=$("$wine" "$velk" $arguments 2>&1)
  status=$?
  if [ $status -ne 1 ] || ! grep -qF "You can't use a filename multiple times! (\"$named\"" <<<"$screen"; then
    echo "velk $arguments: status $status, screen:"; echo "$screen"; failed=1
  fi
  if ! cmp -s piece.vk piece.orig || ! cmp -s motif.inc motif.orig; then
    echo "velk $arguments changed a file it reads"; failed=1
    cp piece.orig piece.vk; cp motif.orig motif.inc
  fi
done <<ROWS
piece.vk PIECE.VK|PIECE.VK
piece.vk .\\piece.vk|.\\piece.vk
piece.vk $drive_path|$drive_path
-l Piece.Vk piece.vk out.sco|Piece.Vk
piece.vk MOTIF.inc|MOTIF.inc
-x motif.INC piece.vk out.sco|motif.INC
ROWS
if ls | grep -q '\.velk'; then echo "an unfinished output was left behind"; failed=1; fi
[ $failed -eq 0 ] && echo "every other spelling of a file the run reads was refused"
exit $failed
