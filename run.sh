#!/usr/bin/env bash
# Builds Updraft and starts it: a window where there is a display, a short
# headless demo where there is none. Extra arguments go to the game.
set -euo pipefail
cd "$(dirname "$0")"
tools/deps.sh all
cmake --preset release >/dev/null
cmake --build --preset release --target updraft
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec build/release/updraft "$@"
else
  echo "No display: playing the headless demo."
  exec build/release/updraft --headless "$@"
fi
