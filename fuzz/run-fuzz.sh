#!/usr/bin/env bash
# Builds the fuzz target with clang and fuzzes a whole run for the given number of seconds
# (default 120), seeded with the examples and the inputs of the end-to-end cases.
# Crashing, hanging or sanitizer-tripping inputs are written to fuzz/findings/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-120}
jobs=${FUZZ_JOBS:-$(( $(nproc) > 1 ? $(nproc) / 2 : 1 ))}
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DVELK_FUZZ=ON -DBUILD_TESTING=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-fuzz -j"$(nproc)" --target velk_fuzz >/dev/null
corpus=build-fuzz/corpus
mkdir -p "$corpus" fuzz/findings
# Seeds are named by their contents, since many cases call their input in.vk.
find examples tests/e2e/cases fuzz/regressions -type f -not -path '*/expected/*' -not -name cmd \
  -size -8k 2>/dev/null | while read -r seed; do
  cp "$seed" "$corpus/$(sha1sum "$seed" | cut -c1-16)"
done
./build-fuzz/velk_fuzz "$corpus" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
  -max_len=4096 -jobs="$jobs" -workers="$jobs" -artifact_prefix=fuzz/findings/ \
  -print_final_stats=1 > build-fuzz/fuzz.log 2>&1 || true
grep -h -E 'ERROR|Done|stat::number_of_executed_units' build-fuzz/fuzz.log fuzz-*.log 2>/dev/null | tail -20 || true
rm -f fuzz-*.log
if ls fuzz/findings/* >/dev/null 2>&1; then
  echo "fuzzing found inputs that fail: see fuzz/findings/"
  exit 1
fi
echo "fuzzing: no findings in ${seconds}s"
