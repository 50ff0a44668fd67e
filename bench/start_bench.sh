#!/usr/bin/env bash
# The window's start: process start to the first drawn frame, under Xvfb.
#
#   bench/start_bench.sh [BUILD_DIR]      (default build/release)
#   RUNS=15 SIZE=1920x1080 bench/start_bench.sh
#   WRAP="taskset -c 4-14" bench/start_bench.sh    (a command each run goes through)
#   ARGS="--scene GamePlay --script FILE" bench/start_bench.sh   (another first scene)
#
# Starts one X server, then the game RUNS times on a fresh data directory
# (--bench-frames 5, the splash unless ARGS say otherwise) with
# UPDRAFT_START_TIMES set and the launch time in UPDRAFT_LAUNCH_NS, and
# prints the median, fastest and slowest first drawn frame and the median
# time of each start-up step (docs/engine.md, "The window's start"). The
# first run only warms the disk caches. The X server runs through WRAP too:
# it draws the frame the game sends, so it is part of what is timed.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${1:-$ROOT/build/release}"
GAME="$BUILD/updraft"
[[ -x "$GAME" ]] || { echo "start_bench: no game at $GAME" >&2; exit 1; }
command -v Xvfb >/dev/null || { echo "start_bench: Xvfb is missing" >&2; exit 1; }
SIZE="${SIZE:-1920x1080}"

WORK="$(mktemp -d)"
display=""
for n in $(seq 170 199); do
  [[ -e "/tmp/.X11-unix/X$n" || -e "/tmp/.X$n-lock" ]] && continue
  # shellcheck disable=SC2086
  ${WRAP:-} Xvfb ":$n" -screen 0 "${SIZE}x24" -nolisten tcp >"$WORK/xvfb.log" 2>&1 &
  xpid=$!
  for _ in $(seq 50); do [[ -e "/tmp/.X11-unix/X$n" ]] && break; sleep 0.1; done
  if [[ -e "/tmp/.X11-unix/X$n" ]]; then display=":$n"; break; fi
  kill "$xpid" 2>/dev/null || true
done
[[ -n "$display" ]] || { echo "start_bench: no X server could start" >&2; exit 1; }
trap 'kill "$xpid" 2>/dev/null || true; rm -rf "$WORK"' EXIT

for i in $(seq 0 "${RUNS:-15}"); do
  rm -rf "$WORK/data" && mkdir "$WORK/data"
  # The clock is read here, just before the fork and exec (bash's own clock,
  # microseconds), so the figure counts the exec, the dynamic loader and the
  # static set-up exactly; the game's fallback, the kernel's start time, is
  # in 10 ms ticks.
  # shellcheck disable=SC2086
  DISPLAY="$display" SDL_AUDIODRIVER=dummy UPDRAFT_START_TIMES=1 \
    UPDRAFT_LAUNCH_NS="${EPOCHREALTIME//[!0-9]/}000" ${WRAP:-} "$GAME" --size "$SIZE" \
    --data-dir "$WORK/data" --bench-frames 5 ${ARGS:-} >"$WORK/run$i.txt" 2>&1 || {
    echo "start_bench: run $i failed:" >&2; tail -5 "$WORK/run$i.txt" >&2; exit 1; }
done
python3 - "$WORK" "${RUNS:-15}" "$SIZE" <<'PY'
import re, statistics, sys
work, runs, size = sys.argv[1], int(sys.argv[2]), sys.argv[3]
steps, firsts = {}, []
for i in range(1, runs + 1):  # run 0 warmed the caches
    for line in open(f"{work}/run{i}.txt"):
        m = re.match(r"start: (.*?)\s+[\d.]+ ms\s+\(\+([\d.]+)\)", line)
        if m:
            steps.setdefault(m.group(1), []).append(float(m.group(2)))
        m = re.search(r"first drawn frame: (-?\d+) ms", line)
        if m:
            firsts.append(int(m.group(1)))
if not firsts:
    sys.exit("start_bench: no run reported its first drawn frame")
print(f"start: {len(firsts)} runs at {size}: first drawn frame median {statistics.median(firsts):.0f} ms"
      f" (fastest {min(firsts)}, slowest {max(firsts)})")
for name, ms in steps.items():
    print(f"  {name:<22} {statistics.median(ms):6.1f} ms")
PY
