#!/usr/bin/env bash
# Builds Updraft and runs every test: unit and scenario tests (release), a
# short kill-during-save run, the unit, scenario and campaign tests again under
# ASan+UBSan with a smoke run of every fuzz target, the threaded services'
# tests and the game tests under TSan, and the desktop window test under Xvfb.
# The sanitizer trees also turn on UD_ASSERT and the standard library's own
# checks. CMAKE_BUILD_PARALLEL_LEVEL and CTEST_PARALLEL_LEVEL cap the build
# and test jobs on a shared machine. Long runs: tools/fuzz.sh,
# tools/killtest.sh, tools/soak.sh. Last, the web build played in Chromium as
# a phone.
set -euo pipefail
cd "$(dirname "$0")"
tools/deps.sh all
jobs=${CTEST_PARALLEL_LEVEL:-$(nproc)}
# One compile a core: Ninja's own default (two more than the cores) made a
# clean release tree on two cores take 280 s instead of 212, the big unity
# batches crowding each other out.
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
# Each tree's build and test time, so a slow CI run shows where it went.
phase_start=$SECONDS
took() { echo "-- $1: $((SECONDS - phase_start)) s"; phase_start=$SECONDS; }

echo "== release: build, unit and scenario tests"
cmake --preset release >/dev/null
cmake --build --preset release
took "release build"
ctest --test-dir build/release --output-on-failure -j "$jobs" -LE desktop
took "release tests"

echo "== the store under SIGKILL: 30 kills of a save loop"
tools/killtest.sh 30
took "killtest"

if [ -x build/release/updraft ] && build/release/updraft --help | grep -q -- '--screenshot'; then
  echo "== desktop window under Xvfb (each test starts its own X server)"
  ctest --test-dir build/release --output-on-failure -j "$jobs" -L desktop
  took "desktop tests"
fi

echo "== asan-ubsan: unit, scenario and campaign tests"
cmake --preset asan-ubsan >/dev/null
cmake --build --preset asan-ubsan
took "asan-ubsan build"
# Every scenario already plays here; recording each one and replaying the
# recording is checked in the release tree (the recorder's own tests run
# here too). The level generator's checks compare its output with the files
# in the tree, the same in every build; the flights they make are the
# campaign replays' routes, which play here. They run in the release tree
# only (under ASan they were half of this step).
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build/asan-ubsan --output-on-failure -j "$jobs" -L 'unit|scenario' \
  -E '^Every/RecordScenario\.|^levelgen/(regenerate|flight-agrees)$'
took "asan-ubsan tests"

echo "== fuzz targets (ASan+UBSan): each over its seed corpus and 300 mutations"
cmake --build --preset asan-ubsan --target fuzz_targets
took "fuzz build"
tools/fuzz.sh smoke build/asan-ubsan 300
phase_start=$SECONDS

echo "== tsan: the threaded services' tests and the game tests"
cmake --preset tsan >/dev/null
cmake --build --preset tsan --target threaded_tests
took "tsan build"
# Only the threaded tests' executables are built here, so only their tests
# are listed.
TSAN_OPTIONS=halt_on_error=1 ctest --test-dir build/tsan --output-on-failure -j "$jobs" -L unit
took "tsan tests"

echo "== web: the browser build, played in Chromium as a phone"
tools/web/build.sh
took "web build"
tests/browser/run.sh
took "browser tests"
echo "== all trees built and tested in $SECONDS s"
