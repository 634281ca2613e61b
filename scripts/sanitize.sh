#!/usr/bin/env bash
# Builds the program and its tests with AddressSanitizer and
# UndefinedBehaviorSanitizer into build-sanitize/ (its own folder, so the
# normal build is left alone) and runs every test there. Any finding of
# either sanitizer, a leak included, fails the run.
#
# Not part of .ci/run: it doubles the time of a run. Run it before landing
# a change to platform/ or to code that reads files other people write.
#
#   bash scripts/sanitize.sh            build and run every test
#   bash scripts/sanitize.sh -R Zip     only the tests whose name matches
#
# SANITIZE_JOBS sets the build's parallel jobs (default: half the cores).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

bash scripts/setup.sh --packages-only

build=${SANITIZE_BUILD_DIR:-build-sanitize}
jobs=${SANITIZE_JOBS:-$(($(nproc) / 2 > 0 ? $(nproc) / 2 : 1))}
flags="-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all"

if [ ! -f "$build/build.ninja" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTALLIVEX_BUILD_BENCH=OFF \
    -DCMAKE_CXX_FLAGS="$flags" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined"
fi

# What the libraries of the system (not ours) are known to leak at exit
# is listed in scripts/sanitize-leaks.supp; everything else is a finding.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1:check_initialization_order=1"
export LSAN_OPTIONS="suppressions=$root/scripts/sanitize-leaks.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

cmake --build "$build" -j "$jobs"
cd "$build"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$jobs" --timeout 1200 "$@"
