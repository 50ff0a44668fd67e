#!/usr/bin/env bash
# The web build's benchmark: download size, page open to the main menu, and
# level 20 in flight at 1280 x 720 in headless Chromium (bench/web/web.mjs),
# then the same flight in the native window under Xvfb for the frame CPU
# time beside it. Needs tools/web/build.sh and the release build; installs
# puppeteer-core into build/web-test as the browser tests do.
# Usage: tools/web/bench.sh
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
work=$root/build/web-test
[ -f build/web/index.html ] || { echo "bench: no web build; run tools/web/build.sh" >&2; exit 1; }
source tools/web/harness.sh
web_puppeteer "$work"
web_serve "$work/bench-serve.log" bench

echo "== web (headless Chromium, SwiftShader WebGL2)"
UPDRAFT_WEB_URL=$url UPDRAFT_WEB_TEST=$work UPDRAFT_WEB_DIR=$root/build/web node bench/web/web.mjs

if [ -x build/release/updraft ] && command -v xvfb-run >/dev/null; then
  echo "== native window (Xvfb, Mesa llvmpipe), the same flight"
  SDL_AUDIODRIVER=dummy xvfb-run -a -s "-screen 0 1280x720x24" build/release/updraft \
    --scene GamePlay --seed 1 --data-dir "$(mktemp -d)" --script bench/web/flight.script \
    --size 1280x720 --bench-frames 600 2>/dev/null | grep -A5 '^bench:'
fi
