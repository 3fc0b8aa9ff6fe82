#!/usr/bin/env bash
# Sets up the machine, then builds and runs the whole suite four ways:
# a plain build (with tsn_kmod.ko loaded into Debian's amd64 and arm64
# kernels under emulation), AddressSanitizer with UndefinedBehaviorSanitizer,
# ThreadSanitizer for the tests that run threads, and the AArch64
# deliverables cross-built with their tests, and the installed card programs,
# run under qemu-aarch64; then every fuzz target runs for a short fixed time.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
bash scripts/setup.sh

jobs=${QY_JOBS:-$(nproc)}   # a shared machine may ask for fewer
run_build() {   # dir, ctest label filter or "", cmake args...
  local dir=$1 label=$2; shift 2
  cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
  if [ -n "$label" ]; then
    ctest --test-dir "$dir" --output-on-failure -j "$jobs" -L "$label"
  else
    ctest --test-dir "$dir" --output-on-failure -j "$jobs"
  fi
}

echo "=== plain build"
run_build build/plain "" -DCMAKE_BUILD_TYPE=RelWithDebInfo
file build/plain/qytools/qytool/app/qytool | grep -q "statically linked" || {
  echo "qytool is not statically linked" >&2; exit 1; }

echo "=== AddressSanitizer + UndefinedBehaviorSanitizer"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  run_build build/asan "" -DCMAKE_BUILD_TYPE=Debug -DQY_SANITIZE=address,undefined

echo "=== ThreadSanitizer (tests that run threads)"
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
  run_build build/tsan threads -DCMAKE_BUILD_TYPE=Debug -DQY_SANITIZE=thread

echo "=== AArch64 cross build (tests under qemu-aarch64)"
start=$SECONDS
run_build build/cross-aarch64 "" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_TOOLCHAIN_FILE="$top/cmake/toolchain-aarch64.cmake"
bash scripts/check-aarch64.sh build/cross-aarch64
echo "AArch64 cross build and emulated tests took $((SECONDS - start)) s"

echo "=== Fuzz targets (30 s each, all at once)"
bash fuzz/run.sh 30

echo "all test builds passed"
