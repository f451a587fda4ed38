#!/usr/bin/env bash
# The whole test suite: the normal build with every test, the same suite built with
# AddressSanitizer and UndefinedBehaviorSanitizer, a bounded, repeatable fuzzing run, the
# Windows build (mingw-w64) with every case and example under Wine and its zip, and the suite
# built with clang and libc++ (the nearest to macOS's compiler and library). The last two
# builds must be free of warnings.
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

if command -v x86_64-w64-mingw32-g++ >/dev/null; then
  cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DCMAKE_COMPILE_WARNING_AS_ERROR=ON
  cmake --build build-win -j"$jobs"
  started=$(date +%s)
  ctest --test-dir build-win --output-on-failure -j"$jobs"
  grep -h "^Wine's first start" build-win/Testing/Temporary/LastTest.log || true
  echo "The Windows tests under Wine took $(( $(date +%s) - started )) s"
else
  echo "Windows build skipped: no mingw-w64 (apt-get install g++-mingw-w64-x86-64-win32)"
fi

if [ -f /usr/include/c++/v1/vector ] && [ -d /usr/src/googletest ]; then
  CC=clang CXX=clang++ cmake -S . -B build-libcxx -DCMAKE_CXX_FLAGS=-stdlib=libc++ \
    -DVELK_GTEST_SOURCE_DIR=/usr/src/googletest -DCMAKE_COMPILE_WARNING_AS_ERROR=ON
  cmake --build build-libcxx -j"$jobs"
  ctest --test-dir build-libcxx --output-on-failure -j"$jobs"
else
  echo "clang/libc++ build skipped: no libc++ (apt-get install libc++-dev libc++abi-dev) or GoogleTest sources"
fi
