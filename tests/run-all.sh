#!/usr/bin/env bash
# The whole test suite: the normal build with every test, the same suite built with
# AddressSanitizer and UndefinedBehaviorSanitizer, and a bounded, repeatable fuzzing run.
#   VELK_FUZZ_RUNS=N   inputs the fuzzer tries (default 80000; 0 leaves fuzzing out)
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
cmake -S . -B build
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs"
cmake -S . -B build-asan -DVELK_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
cmake --build build-asan -j"$jobs"
ctest --test-dir build-asan --output-on-failure -j"$jobs"
runs=${VELK_FUZZ_RUNS:-80000}
if [ "$runs" -gt 0 ]; then
  fuzz/run-fuzz.sh --runs "$runs"
fi
