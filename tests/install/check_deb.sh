#!/bin/sh
# The Debian package (cpack -G DEB) passes lintian without errors, holds a stripped velk, the
# manual page and changelog compressed, the copyright file, the shell completion and the editor
# files.
#   check_deb.sh CPACK BUILD_DIR
# Skipped (77) without lintian or dpkg-deb.
set -u
cpack=$1
build=$2
for tool in lintian dpkg-deb readelf; do
  if ! command -v $tool >/dev/null 2>&1; then
    echo "$tool is not installed: skipped"
    exit 77
  fi
done
scratch=$(mktemp -d "${TMPDIR:-/tmp}/velk-deb-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
if ! "$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/out" >"$scratch/cpack.log" 2>&1; then
  cat "$scratch/cpack.log"
  echo "cpack -G DEB failed"
  exit 1
fi
deb=$(ls "$scratch"/out/*.deb)
status=0
lintian --tag-display-limit 0 "$deb" >"$scratch/lintian.log" 2>&1
cat "$scratch/lintian.log"
if grep -q '^E: ' "$scratch/lintian.log"; then
  echo "lintian reports errors"
  status=1
fi
dpkg-deb -c "$deb" | awk '{print $6}' >"$scratch/contents"
for wanted in ./usr/bin/velk ./usr/share/man/man1/velk.1.gz ./usr/share/doc/velk/copyright \
              ./usr/share/doc/velk/changelog.gz ./usr/share/bash-completion/completions/velk \
              ./usr/share/zsh/vendor-completions/_velk ./usr/share/vim/vimfiles/syntax/velk.vim \
              ./usr/share/vim/vimfiles/ftdetect/velk.vim ./usr/share/vim/vimfiles/compiler/velk.vim \
              ./usr/share/velk/vscode/package.json ./usr/share/velk/vscode/extension.js; do
  if ! grep -qx "$wanted" "$scratch/contents"; then
    echo "not in the package: $wanted"
    status=1
  fi
done
dpkg-deb -x "$deb" "$scratch/root"
if readelf -S "$scratch/root/usr/bin/velk" | grep -Eq '\.symtab|\.debug_'; then
  echo "the packed velk is not stripped"
  status=1
fi
if ! dpkg-deb -f "$deb" Maintainer Description | grep -q 'Velk reads a piece'; then
  echo "the package has no description of its own"
  status=1
fi
[ $status -eq 0 ] && echo "$(basename "$deb"): lintian clean of errors, $(wc -l <"$scratch/contents") entries"
exit $status
