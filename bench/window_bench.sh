#!/usr/bin/env bash
# Frame rate of the window in flight on the busiest level (20), under Xvfb.
#
#   bench/window_bench.sh [BUILD_DIR]     (default build/release)
#   SIZES="1280x720 1920x1080" QUALITIES="0 2" FRAMES=300 bench/window_bench.sh
#   WRAP="taskset -c 8-14" bench/window_bench.sh     (a command each run goes through)
#
# For each size and quality it plays the first 30 s of level 20's reference
# flight (tools/gen_gameplay.py --flight 20) on a fresh data directory, then
# draws FRAMES frames unpaced (--bench-frames) and prints the game's report:
# frame-time percentiles, the CPU time per frame, draw calls and the time to
# the first drawn frame.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${1:-$ROOT/build/release}"
GAME="$BUILD/updraft"
[[ -x "$GAME" ]] || { echo "window_bench: no game at $GAME" >&2; exit 1; }
command -v xvfb-run >/dev/null || { echo "window_bench: xvfb-run is missing" >&2; exit 1; }

WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
{
  printf 'set level 20\nset levelUnlock 20\nset tutorial 1\nload GamePlay\nframes 2\n'
  python3 "$ROOT/tools/gen_gameplay.py" --driver "$BUILD/updraft" --flight 20 | python3 -c '
import sys
t = 0.0
for line in sys.stdin:
    w = line.split()
    if w and w[0] == "wait":
        if t + float(w[1]) >= 30.0:
            print("wait %.4f" % (30.0 - t))
            break
        t += float(w[1])
    print(line.rstrip())
'
} >"$WORK/flight.script"

for size in ${SIZES:-1280x720 1920x1080}; do
  for q in ${QUALITIES:-0 2}; do
    rm -rf "$WORK/data" && mkdir "$WORK/data"
    SDL_AUDIODRIVER=dummy ${WRAP:-} xvfb-run -a -s "-screen 0 ${size}x24" "$GAME" --size "$size" \
      --scene GamePlay --quality "$q" --data-dir "$WORK/data" --script "$WORK/flight.script" \
      --bench-frames "${FRAMES:-300}" 2>&1 | grep -A6 '^bench:'
  done
done
