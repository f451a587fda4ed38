#!/usr/bin/env bash
# The library as a C program uses it: installs the build into a fresh prefix, compiles the
# example program of docs/library.md with the C compiler and pkg-config against that prefix,
# runs it and compares what it prints with what the guide says it prints.
#   check_library.sh BUILD_DIR GUIDE WORK_DIR
set -euo pipefail
build=$1 guide=$2 work=$3
for tool in cc pkg-config; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed: skipped"; exit 77; }
done
rm -rf "$work"
mkdir -p "$work"
trap 'rm -rf "$work"' EXIT
cmake --install "$build" --prefix "$work/prefix" >/dev/null
pc=$(find "$work/prefix" -name velk.pc)
[ -n "$pc" ] || { echo "velk.pc is not installed"; exit 1; }
for installed in include/velk.h; do
  [ -f "$work/prefix/$installed" ] || { echo "not installed: $installed"; exit 1; }
done
# The guide's one ```c block is the program, the ```text block after it what it prints.
awk '/^```c$/ {on=1; next} /^```$/ {on=0} on' "$guide" > "$work/example.c"
awk '/^```text$/ {on=1; next} /^```$/ {on=0} on' "$guide" > "$work/expected"
[ -s "$work/example.c" ] || { echo "no example program in $guide"; exit 1; }
export PKG_CONFIG_PATH
PKG_CONFIG_PATH=$(dirname "$pc")
# shellcheck disable=SC2046
cc -std=c99 -Wall -Wextra -Werror -o "$work/example" "$work/example.c" $(pkg-config --cflags --libs velk)
(cd "$work" && ./example > "$work/printed")
if ! cmp -s "$work/expected" "$work/printed"; then
  echo "the example printed something else than the guide says:"
  diff "$work/expected" "$work/printed" || true
  exit 1
fi
echo "the example compiled with pkg-config, ran and printed what the guide shows"
