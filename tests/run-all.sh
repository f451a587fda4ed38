#!/usr/bin/env bash
# The whole test suite: the normal build with every test, the same suite built with
# AddressSanitizer and UndefinedBehaviorSanitizer, a bounded, repeatable fuzzing run, the
# Windows build (mingw-w64) with every case and example under Wine and its zip, and the suite
# built with clang and libc++ (the nearest to macOS's compiler and library), and the
# WebAssembly build (WASI) with every case under Node's WASI and the playground in headless
# Chromium. The Windows, libc++ and WebAssembly builds must be free of warnings.
#   VELK_FUZZ_RUNS=N   inputs the fuzzer tries, in 8 shards with fixed seeds (default 80000;
#                      0 leaves fuzzing out)
# Every phase runs even when an earlier one failed, so that one run shows every failure; each
# phase's result and time are printed as it ends and again together at the end, and the
# status is 1 when any phase failed.
set -uo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
summary=()
passes=0
failures=0
skips=0

# phase NAME COMMAND...: runs the command (a function below) and notes how it went.
phase() {
  local name=$1 started result
  shift
  started=$(date +%s)
  echo "=== $name"
  if "$@"; then
    result=passed
    passes=$((passes + 1))
  else
    result=FAILED
    failures=$((failures + 1))
  fi
  local line
  line=$(printf '%-10s %-7s %4d s' "$name" "$result" $(( $(date +%s) - started )))
  echo "=== $line"
  summary+=("$line")
}

skipped() {
  echo "=== $1: skipped ($2)"
  skips=$((skips + 1))
  summary+=("$(printf '%-10s %-7s (%s)' "$1" skipped "$2")")
}

# Within a phase each step needs the one before it.
normal() {
  cmake -S . -B build && cmake --build build -j"$jobs" &&
    ctest --test-dir build --output-on-failure -j"$jobs"
}

sanitized() {
  cmake -S . -B build-asan -DVELK_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug &&
    cmake --build build-asan -j"$jobs" &&
    ctest --test-dir build-asan --output-on-failure -j"$jobs"
}

fuzzing() { fuzz/run-fuzz.sh --runs "$1"; }

windows() {
  cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DCMAKE_COMPILE_WARNING_AS_ERROR=ON &&
    cmake --build build-win -j"$jobs" || return 1
  local status=0
  ctest --test-dir build-win --output-on-failure -j"$jobs" || status=$?
  grep -h -e "^Wine's first start" -e "^Wine failures retried" build-win/Testing/Temporary/LastTest.log || true
  return $status
}

libcxx() {
  CC=clang CXX=clang++ cmake -S . -B build-libcxx -DCMAKE_CXX_FLAGS=-stdlib=libc++ \
    -DVELK_GTEST_SOURCE_DIR=/usr/src/googletest -DCMAKE_COMPILE_WARNING_AS_ERROR=ON &&
    cmake --build build-libcxx -j"$jobs" &&
    ctest --test-dir build-libcxx --output-on-failure -j"$jobs"
}

# The playground is part of the build once web/'s npm packages are in (npm ci there); without
# them its browser test reports itself skipped.
webassembly() {
  cmake -S . -B build-web -DCMAKE_TOOLCHAIN_FILE=cmake/wasi.cmake -DCMAKE_COMPILE_WARNING_AS_ERROR=ON &&
    cmake --build build-web -j"$jobs" &&
    ctest --test-dir build-web --output-on-failure -j"$jobs"
}

# Debian's clang-14 with wasi-libc, libc++-14-dev-wasm32, libc++abi-14-dev-wasm32 and
# libclang-rt-14-dev-wasm32.
wasi_toolchain() {
  command -v clang++-14 >/dev/null && [ -f /usr/lib/wasm32-wasi/libc.a ] &&
    [ -f /usr/lib/llvm-14/lib/wasm32-wasi/libc++.a ] && [ -f /usr/lib/llvm-14/lib/wasm32-wasi/libc++abi.a ] &&
    compgen -G "/usr/lib/llvm-14/lib/clang/*/lib/wasi/libclang_rt.builtins-wasm32.a" >/dev/null
}

phase normal normal
phase asan sanitized
runs=${VELK_FUZZ_RUNS:-80000}
if [ "$runs" -gt 0 ]; then
  phase fuzz fuzzing "$runs"
else
  skipped fuzz "VELK_FUZZ_RUNS=0"
fi
if command -v x86_64-w64-mingw32-g++ >/dev/null; then
  phase windows windows
else
  skipped windows "no mingw-w64: apt-get install g++-mingw-w64-x86-64-win32"
fi
if [ -f /usr/include/c++/v1/vector ] && [ -d /usr/src/googletest ]; then
  phase libcxx libcxx
else
  skipped libcxx "no libc++ (apt-get install libc++-dev libc++abi-dev) or GoogleTest sources"
fi

if ! wasi_toolchain; then
  skipped web "no WebAssembly toolchain: apt-get install clang-14 lld wasi-libc libc++-14-dev-wasm32 libc++abi-14-dev-wasm32 libclang-rt-14-dev-wasm32"
else
  phase web webassembly
fi

echo "=== Every phase:"
printf '  %s\n' "${summary[@]}"
echo "phases: $passes passed, $failures failed, $skips skipped"
[ "$failures" -eq 0 ]
