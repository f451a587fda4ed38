#!/usr/bin/env bash
# Builds the fuzz target with clang and fuzzes a whole run (the input as a score file, with
# -m and with -M), seeded with the examples, the end-to-end inputs and fuzz/regressions/.
#   fuzz/run-fuzz.sh SECONDS      fuzz for that long with several jobs (default 120)
#   fuzz/run-fuzz.sh --runs N     one job, a fixed seed and N inputs: the same run every time
# Inputs that crash, hang or trip a sanitizer are written to fuzz/findings/ and fail the run;
# each becomes an end-to-end case and a file in fuzz/regressions/ once mended.
set -euo pipefail
cd "$(dirname "$0")/.."
mode=time
limit=${1:-120}
if [ "${1:-}" = "--runs" ]; then
  mode=runs
  limit=${2:?--runs needs a number}
fi
jobs=${FUZZ_JOBS:-$(( $(nproc) > 1 ? $(nproc) / 2 : 1 ))}
build=${FUZZ_BUILD:-build-fuzz}
CC=clang CXX=clang++ cmake -S . -B "$build" -DVELK_FUZZ=ON -DBUILD_TESTING=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)" --target velk_fuzz >/dev/null
corpus=$build/corpus-$mode
rm -rf "$corpus"
mkdir -p "$corpus" fuzz/findings
# Seeds are named by their contents, since many cases call their input in.vk.
find examples tests/e2e/cases fuzz/regressions -type f -not -path '*/expected/*' -not -name cmd \
  -not -name '.keep' -size -8k 2>/dev/null | sort | while read -r seed; do
  cp "$seed" "$corpus/$(sha1sum "$seed" | cut -c1-16)"
done
common=(-timeout=30 -rss_limit_mb=2048 -max_len=4096 -artifact_prefix=fuzz/findings/ -print_final_stats=1)
status=0
if [ "$mode" = runs ]; then
  "$build"/velk_fuzz "$corpus" -seed=1 -runs="$limit" "${common[@]}" > "$build"/fuzz.log 2>&1 || status=$?
else
  "$build"/velk_fuzz "$corpus" -max_total_time="$limit" -jobs="$jobs" -workers="$jobs" \
    "${common[@]}" > "$build"/fuzz.log 2>&1 || status=$?
  cat fuzz-*.log >> "$build"/fuzz.log 2>/dev/null || true
  rm -f fuzz-*.log
fi
grep -h -E 'ERROR|SUMMARY|Done [0-9]+ runs' "$build"/fuzz.log | tail -20 || true
if ls fuzz/findings/* >/dev/null 2>&1 || { [ "$mode" = runs ] && [ "$status" -ne 0 ]; }; then
  echo "fuzzing found inputs that fail: see fuzz/findings/ and $build/fuzz.log"
  exit 1
fi
echo "fuzzing ($mode $limit): no findings"
