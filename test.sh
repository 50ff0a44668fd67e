#!/usr/bin/env bash
# Builds Updraft and runs every test: unit and scenario tests (release), the
# unit tests again under ASan+UBSan, the threaded tests under TSan, and the
# desktop window test under Xvfb.
set -euo pipefail
cd "$(dirname "$0")"
tools/deps.sh all
jobs=$(nproc)

echo "== release: build, unit and scenario tests"
cmake --preset release >/dev/null
cmake --build --preset release
ctest --test-dir build/release --output-on-failure -j "$jobs" -LE desktop

if [ -x build/release/updraft ] && build/release/updraft --help | grep -q -- '--screenshot'; then
  echo "== desktop window under Xvfb"
  SDL_AUDIODRIVER=dummy xvfb-run -a -s "-screen 0 1280x720x24" \
    ctest --test-dir build/release --output-on-failure -L desktop
fi

echo "== asan-ubsan: unit tests"
cmake --preset asan-ubsan >/dev/null
cmake --build --preset asan-ubsan --target unit_tests
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build/asan-ubsan --output-on-failure -j "$jobs" -L unit

echo "== tsan: the threaded services (store, threads, ads SDK, analytics)"
cmake --preset tsan >/dev/null
cmake --build --preset tsan --target unit_tests
TSAN_OPTIONS=halt_on_error=1 ctest --test-dir build/tsan --output-on-failure -j "$jobs"
