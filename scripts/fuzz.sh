#!/usr/bin/env bash
# Fuzzes the readers of files that other people and other workstations
# write (the targets of tests/fuzz: report layouts, backup archives,
# condition sets) with clang's libFuzzer, under AddressSanitizer and
# UndefinedBehaviorSanitizer, each for SECONDS seconds (default 60).
#
#   bash scripts/fuzz.sh 300            every target, five minutes each
#   bash scripts/fuzz.sh 60 fuzz_zip    one target
#
# Each target starts from its seeds under tests/fixtures/fuzz/<target>/ and
# from what earlier runs found (build-fuzz/corpus/<target>/). A crash, a
# hang, a leak or running out of memory fails the run; its input is in
# build-fuzz/findings/<target>/. Once the fault is mended, copy the input
# into tests/fixtures/fuzz/<target>/: ctest replays that folder in every
# build (<target>_corpus), so the fault stays mended.
#
# The figures of every run (inputs run, coverage) are printed at the end
# and kept in build-fuzz/logs/. Not part of .ci/run.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
seconds=${1:-60}
shift || true

# clang and its runtime (libFuzzer, the sanitizers) are needed here only.
bash scripts/setup.sh --packages-only clang libclang-rt-dev

# Absolute: a target may change its working folder while it runs, and
# libFuzzer writes what it finds under these paths.
build=$(realpath -m "${FUZZ_BUILD_DIR:-build-fuzz}")
jobs=${FUZZ_JOBS:-$(($(nproc) / 2 > 0 ? $(nproc) / 2 : 1))}
if [ ! -f "$build/build.ninja" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DTALLIVEX_FUZZ=ON -DTALLIVEX_BUILD_BENCH=OFF \
    -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined"
fi

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  mapfile -t targets < <(sed -n 's/^ *tallivex_add_fuzz_target(\([a-z_]*\).*/\1/p' tests/fuzz/CMakeLists.txt)
fi
cmake --build "$build" -j "$jobs" --target "${targets[@]}"

export ASAN_OPTIONS="detect_leaks=1:strict_string_checks=1:check_initialization_order=1"
export LSAN_OPTIONS="suppressions=$root/scripts/sanitize-leaks.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export QT_QPA_PLATFORM=offscreen

failed=0
summary=()
for t in "${targets[@]}"; do
  corpus="$build/corpus/$t"
  findings="$build/findings/$t"
  log="$build/logs/$t.log"
  mkdir -p "$corpus" "$findings" "$(dirname "$log")"
  echo "fuzz.sh: $t for $seconds s"
  set +e
  "$build/bin/$t" "$corpus" "$root/tests/fixtures/fuzz/$t" \
    -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -max_len=16384 \
    -print_final_stats=1 -artifact_prefix="$findings/" > "$log" 2>&1
  status=$?
  set -e
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  cov=$(grep -oE '(INITED|DONE|NEW|REDUCE|pulse) +cov: [0-9]+ ft: [0-9]+' "$log" | tail -1 |
        sed -E 's/.*cov: ([0-9]+) ft: ([0-9]+)/\1 edges, \2 features/')
  found=$(find "$findings" -type f | wc -l)
  if [ "$status" -ne 0 ] || [ "$found" -gt 0 ]; then
    failed=1
    summary+=("$t: FINDING (exit $status, $found input(s) in $findings; see $log)")
  else
    summary+=("$t: ${runs:-?} inputs run, coverage ${cov:-?}, corpus $(find "$corpus" -type f | wc -l) inputs")
  fi
done

printf '%s\n' "${summary[@]}"
exit "$failed"
