#!/usr/bin/env bash
# Builds the fuzz target with clang and fuzzes a whole run (the input as a score file, with
# -m and with -M), seeded with the examples, the end-to-end inputs and fuzz/regressions/.
#   fuzz/run-fuzz.sh SECONDS          fuzz for that long with FUZZ_JOBS jobs (default half the
#                                     cores); the long run by hand: FUZZ_JOBS=$(nproc) fuzz/run-fuzz.sh 3600
#   fuzz/run-fuzz.sh --runs N [K]     the same run every time: K shards (default 8), shard i
#                                     with seed i, N/K inputs and a corpus of its own, as many
#                                     at once as there are cores; what each shard tries does
#                                     not depend on the machine or on the other shards
# Inputs that crash, hang or trip a sanitizer are written to fuzz/findings/ and fail the run;
# each becomes an end-to-end case and a file in fuzz/regressions/ once mended.
set -euo pipefail
cd "$(dirname "$0")/.."
mode=time
limit=${1:-120}
shards=1
if [ "${1:-}" = "--runs" ]; then
  mode=runs
  limit=${2:?--runs needs a number}
  shards=${3:-8}
fi
jobs=${FUZZ_JOBS:-$(( $(nproc) > 1 ? $(nproc) / 2 : 1 ))}
build=${FUZZ_BUILD:-build-fuzz}
CC=clang CXX=clang++ cmake -S . -B "$build" -DVELK_FUZZ=ON -DBUILD_TESTING=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)" --target velk_fuzz >/dev/null
seeds=$build/seeds
rm -rf "$seeds" "$build"/corpus-*
mkdir -p "$seeds" fuzz/findings
# Seeds are named by their contents, since many cases call their input in.vk.
find examples tests/e2e/cases fuzz/regressions -type f -not -path '*/expected/*' -not -name cmd \
  -not -name '.keep' -size -8k 2>/dev/null | sort | while read -r seed; do
  cp "$seed" "$seeds/$(sha1sum "$seed" | cut -c1-16)"
done
# An input slower than 10 s is only noted by libFuzzer (a "slow-unit" file), and on a busy
# machine that says more about the machine than about the input: the 30 s timeout is what
# fails a run, so slow units are not written at all.
common=(-timeout=30 -report_slow_units=100000 -rss_limit_mb=2048 -max_len=4096
        -artifact_prefix=fuzz/findings/ -print_final_stats=1)
status=0
if [ "$mode" = runs ]; then
  # shard I: its own copy of the seeds (libFuzzer adds what it finds to the first folder).
  shard() {
    cp -r "$seeds" "$build/corpus-$1"
    "$build"/velk_fuzz "$build/corpus-$1" -seed="$1" -runs=$(( limit / shards )) "${common[@]}" \
      > "$build/fuzz-$1.log" 2>&1
  }
  running=0
  for i in $(seq "$shards"); do
    if [ "$running" -ge "$(nproc)" ]; then
      wait -n || status=1
      running=$((running - 1))
    fi
    shard "$i" &
    running=$((running + 1))
  done
  while [ "$running" -gt 0 ]; do
    wait -n || status=1
    running=$((running - 1))
  done
  for i in $(seq "$shards"); do cat "$build/fuzz-$i.log"; done > "$build"/fuzz.log
else
  cp -r "$seeds" "$build/corpus-time"
  "$build"/velk_fuzz "$build/corpus-time" -max_total_time="$limit" -jobs="$jobs" -workers="$jobs" \
    "${common[@]}" > "$build"/fuzz.log 2>&1 || status=$?
  cat fuzz-*.log >> "$build"/fuzz.log 2>/dev/null || true
  rm -f fuzz-*.log
fi
grep -h -E 'ERROR|SUMMARY|Done [0-9]+ runs' "$build"/fuzz.log | tail -20 || true
if ls fuzz/findings/* >/dev/null 2>&1 || { [ "$mode" = runs ] && [ "$status" -ne 0 ]; }; then
  echo "fuzzing found inputs that fail: see fuzz/findings/ and $build/fuzz.log"
  exit 1
fi
if [ "$mode" = runs ]; then
  echo "fuzzing ($limit inputs in $shards shards): no findings"
else
  echo "fuzzing ($limit s with $jobs jobs): no findings"
fi
