#!/usr/bin/env bash
# Builds Updraft and runs every test: unit and scenario tests (release), the
# unit tests again under ASan+UBSan, the threaded tests under TSan, the
# desktop window test under Xvfb, and the web build played in Chromium as a
# phone.
set -euo pipefail
cd "$(dirname "$0")"
tools/deps.sh all
jobs=$(nproc)
# Each tree's build and test time, so a slow CI run shows where it went.
phase_start=$SECONDS
took() { echo "-- $1: $((SECONDS - phase_start)) s"; phase_start=$SECONDS; }

echo "== release: build, unit and scenario tests"
cmake --preset release >/dev/null
cmake --build --preset release
took "release build"
ctest --test-dir build/release --output-on-failure -j "$jobs" -LE desktop
took "release tests"

if [ -x build/release/updraft ] && build/release/updraft --help | grep -q -- '--screenshot'; then
  echo "== desktop window under Xvfb"
  SDL_AUDIODRIVER=dummy xvfb-run -a -s "-screen 0 1280x720x24" \
    ctest --test-dir build/release --output-on-failure -L desktop
  took "desktop tests"
fi

echo "== web: the browser build, played in Chromium as a phone"
tools/web/build.sh
took "web build"
tests/browser/run.sh
took "browser tests"

echo "== asan-ubsan: unit tests"
cmake --preset asan-ubsan >/dev/null
cmake --build --preset asan-ubsan --target unit_tests
took "asan-ubsan build"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build/asan-ubsan --output-on-failure -j "$jobs" -L unit
took "asan-ubsan tests"

echo "== tsan: the threaded services (store, threads, ads SDK, analytics)"
cmake --preset tsan >/dev/null
cmake --build --preset tsan --target unit_tests
took "tsan build"
TSAN_OPTIONS=halt_on_error=1 ctest --test-dir build/tsan --output-on-failure -j "$jobs"
took "tsan tests"
echo "== all trees built and tested in $SECONDS s"
