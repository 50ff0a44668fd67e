#!/usr/bin/env bash
# The README's screenshots, from the window under Xvfb (Mesa's software
# renderer), into docs/screenshots/.
#
#   tools/readme_shots.sh [BUILD_DIR]     (default build/release)
#
# Each screen at 1280 x 720, 2 s after it loads; the main menu and a level in
# flight at 4:3 (1024 x 768), the level selection and the flight at 21:9
# (2560 x 1080). The flight is level 2: the briefing closed, the engine
# started, the climb waited for, the throttle opened, then 3 s of flight.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${1:-$ROOT/build/release}"
GAME="$BUILD/updraft"
OUT="$ROOT/docs/screenshots"
[[ -x "$GAME" ]] || { echo "readme_shots: no game at $GAME (build it first)" >&2; exit 1; }
command -v xvfb-run >/dev/null || { echo "readme_shots: xvfb-run is missing" >&2; exit 1; }

WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
cat >"$WORK/flight.script" <<'SCRIPT'
set level 2
set levelUnlock 2
set tutorial 1
load GamePlay
frames 2
click @MissionUI.btnCloseBriefing
wait 0.5
click @HeliManager.StartEngine
wait 7.5
slide @UIController.Throttle 1
wait 4
SCRIPT

# shot NAME SIZE SECONDS [ARGS...]: the window at SIZE, SECONDS into the run.
shot() {
  local name="$1" size="$2" at="$3"
  shift 3
  rm -rf "$WORK/data" && mkdir "$WORK/data"
  # Mesa draws on four threads: the machine is shared with builds.
  SDL_AUDIODRIVER=dummy LP_NUM_THREADS="${LP_NUM_THREADS:-4}" \
    xvfb-run -a -s "-screen 0 ${size}x24" "$GAME" --size "$size" --data-dir "$WORK/data" \
    --screenshot "$OUT/$name.png" --at "$at" "$@" >"$WORK/log" 2>&1 ||
    { tail -5 "$WORK/log" >&2; echo "readme_shots: no picture of $name" >&2; exit 1; }
  echo "readme_shots: $name"
}

for scene in MainMenu LevelSelection HeliSelection FreeFlight; do
  shot "$scene" 1280x720 2 --scene "$scene"
done
shot GamePlay 1280x720 11 --scene GamePlay --script "$WORK/flight.script"
shot MainMenu-1024x768 1024x768 2 --scene MainMenu
shot GamePlay-1024x768 1024x768 11 --scene GamePlay --script "$WORK/flight.script"
shot LevelSelection-2560x1080 2560x1080 2 --scene LevelSelection
shot GamePlay-2560x1080 2560x1080 11 --scene GamePlay --script "$WORK/flight.script"
