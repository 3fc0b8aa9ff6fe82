#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each for SECONDS (default 30),
# all at once, starting from the checked-in seeds. Any crash, leak or time-out
# fails the run; the input that caused it is kept under build/fuzz/artifacts.
# Usage: fuzz/run.sh [SECONDS] [TARGET...]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
secs=${1:-30}
shift || true
case "$secs" in ''|*[!0-9]*) echo "usage: fuzz/run.sh [SECONDS] [TARGET...]" >&2; exit 2 ;; esac

dir=$top/build/fuzz
cmake -S . -B "$dir" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
      -DQY_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$dir" --target fuzz_all -j "${QY_JOBS:-$(nproc)}" >/dev/null

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for f in "$dir"/fuzz/fuzz_*; do
    [ -x "$f" ] && targets+=("$(basename "$f")")
  done
fi

# AddressSanitizer holds freed memory back (256 MiB by default) so that a
# use after free is caught; every allocation then lands on fresh pages, and on
# a loaded virtual machine a page fault costs as much as a whole input. An
# input of these targets frees a few MiB as a rule, so a use after free
# within it is still caught.
# Options given in the environment come after and win.
export ASAN_OPTIONS="quarantine_size_mb=64${ASAN_OPTIONS:+:$ASAN_OPTIONS}"

pids=()
for t in "${targets[@]}"; do
  corpus=$dir/corpus/$t art=$dir/artifacts/$t/
  mkdir -p "$corpus" "$art"
  [ -d fuzz/seeds/$t ] && cp -n fuzz/seeds/$t/* "$corpus"/ 2>/dev/null || true
  [ -d fuzz/regressions/$t ] && cp -n fuzz/regressions/$t/* "$corpus"/ 2>/dev/null || true
  # The corpus directory comes first: what the run finds is kept there.
  # Each target runs in a scratch folder of its own: whatever a harness writes
  # to its working directory stays under build/.
  mkdir -p "$dir/run/$t"
  (cd "$dir/run/$t" && exec "$dir/fuzz/$t" -max_total_time="$secs" -timeout=10 -rss_limit_mb=2048 -max_len=16384 \
      -print_final_stats=1 -artifact_prefix="$art" "$corpus") >"$dir/$t.log" 2>&1 &
  pids+=($!)
done

failed=0
for i in "${!targets[@]}"; do
  t=${targets[$i]}
  if wait "${pids[$i]}"; then status=ok; else status=FAILED; failed=1; fi
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$dir/$t.log" | tail -n 1 || true)
  cov=$(grep -o 'cov: [0-9]*' "$dir/$t.log" | tail -n 1 || true)
  printf '%-22s %-6s %12s runs in %ss  %s\n' "$t" "$status" "${execs:-?}" "$secs" "${cov:-cov: ?}"
  if [ "$status" = FAILED ]; then
    grep -E 'ERROR|SUMMARY|Test unit written' "$dir/$t.log" | head -n 5 >&2 || true
  fi
done
exit $failed
