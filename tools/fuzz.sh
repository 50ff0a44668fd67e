#!/usr/bin/env bash
# Fuzzes the game's readers of outside input (fuzz/: scene files, templates,
# scripts, the store, sprite pictures, sound clips).
#
#   tools/fuzz.sh smoke [BUILD] [N]  every target over its seed corpus and N
#                                    mutations of it (default 300), as plain
#                                    programs of the tree BUILD (default
#                                    build/asan-ubsan); one "-- fuzz_X: N s"
#                                    line each
#   tools/fuzz.sh [SECONDS] [JOBS] [TARGET...]
#                                    libFuzzer (clang, ASan+UBSan) runs of every
#                                    target (or those named), SECONDS each
#                                    (default 600), JOBS at
#                                    a time (default 4), under nice; new inputs
#                                    in build/fuzz/work/<target>, crashes in
#                                    build/fuzz/findings/<target>
#
# (clang 14 cannot emit the vptr and function checks of UBSan with coverage
# in coroutine frames; the g++ ASan+UBSan tree's smoke run keeps all of them.)
# Without clang's libFuzzer the long run falls back to the plain programs of
# build/asan-ubsan with as many mutations as fit in SECONDS.
set -euo pipefail
cd "$(dirname "$0")/.."
# The store target writes a database per input: keep that off the disk.
if [ -z "${TMPDIR:-}" ] && [ -w /dev/shm ]; then export TMPDIR=/dev/shm; fi
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/fuzz/lsan.supp:print_suppressions=0}

targets_of() { tr ';' ' ' <"$1/fuzz/targets.txt"; }

if [ "${1:-}" = smoke ]; then
  build=${2:-build/asan-ubsan}
  mutations=${3:-300}
  cmake --build "$build" --target fuzz_targets >/dev/null
  for t in $(targets_of "$build"); do
    start=$SECONDS
    (cd "$build/fuzz" && "./$t" --mutate "$mutations" --seed "${FUZZ_SEED:-$RANDOM}" "corpus/${t#fuzz_}")
    echo "-- $t: $((SECONDS - start)) s"
  done
  exit 0
fi

seconds=${1:-600}
jobs=${2:-4}
only="${*:3}"
if echo 'extern "C" int LLVMFuzzerTestOneInput(const char*, long) { return 0; }' |
  clang++ -x c++ -fsanitize=fuzzer - -o /tmp/ud-fuzz-probe.$$ 2>/dev/null; then
  rm -f /tmp/ud-fuzz-probe.$$
  build=build/fuzz
  cmake -S . -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" \
    -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize=vptr,function -fno-sanitize-recover=undefined -fno-omit-frame-pointer" \
    -DUD_LIBFUZZER=ON -DUD_TESTS=OFF -DUD_BENCH=OFF -DUD_DESKTOP=OFF -DUD_PCH=ON >/dev/null
  nice cmake --build "$build" --target fuzz_targets -j "${BUILD_JOBS:-6}"
  run() {
    local t=$1 name=${1#fuzz_}
    mkdir -p "$build/work/$name" "$build/findings/$name"
    nice -n 10 "$build/fuzz/$t" -max_total_time="$seconds" -rss_limit_mb=4096 -timeout=30 \
      -print_final_stats=1 -artifact_prefix="$build/findings/$name/" \
      "$build/work/$name" "$build/fuzz/corpus/$name" >"$build/findings/$name.log" 2>&1 || true
    local runs cov
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$build/findings/$name.log" | tail -1)
    cov=$(grep -o 'cov: [0-9]*' "$build/findings/$name.log" | tail -1 || true)
    echo "-- $t: ${runs:-?} inputs in $seconds s, $cov, $(ls "$build/work/$name" | wc -l) in its corpus," \
      "$(ls "$build/findings/$name" | wc -l) finding(s)"
  }
else
  echo "no libFuzzer (clang++ -fsanitize=fuzzer): plain programs of build/asan-ubsan instead"
  build=build/asan-ubsan
  cmake --preset asan-ubsan >/dev/null
  nice cmake --build "$build" --target fuzz_targets -j "${BUILD_JOBS:-6}"
  run() {
    local t=$1 name=${1#fuzz_} end=$((SECONDS + seconds)) rounds=0
    while [ $SECONDS -lt $end ]; do
      (cd "$build/fuzz" && nice -n 10 "./$t" --mutate 2000 --seed "$RANDOM$rounds" "corpus/$name" >/dev/null) ||
        { echo "-- $t: FAILED (input in $build/fuzz/fuzz-last-input)"; return; }
      rounds=$((rounds + 1))
    done
    echo "-- $t: $((rounds * 2000)) mutations in $seconds s, no failure"
  }
fi

export -f run
export build seconds
chosen=${only:-$(targets_of "$build")}
echo "$chosen" | tr ' ' '\n' | grep . | xargs -P "$jobs" -I{} bash -c 'run {}'
found=0
for t in $chosen; do
  found=$((found + $(find "$build/findings/${t#fuzz_}" -type f 2>/dev/null | wc -l)))
done
echo "== fuzzing done: $found finding(s)"
[ "$found" -eq 0 ]
