#!/usr/bin/env bash
# Builds the web app into build/web/: installs Emscripten and the host's
# header-only libraries when missing, builds the web libraries into their
# cache (tools/web/deps.sh), then configures and builds the "web" preset.
# Usage: tools/web/build.sh   (jobs: UPDRAFT_WEB_JOBS, else CMAKE_BUILD_PARALLEL_LEVEL, else 6)
set -euo pipefail
cd "$(dirname "$0")/../.."
tools/deps.sh build
deps=$(tools/web/deps.sh | tail -1)
export NODE_PATH=/usr/share/nodejs
cmake --preset web -DUD_WEB_DEPS="$deps" >/dev/null
cmake --build --preset web -j"${UPDRAFT_WEB_JOBS:-${CMAKE_BUILD_PARALLEL_LEVEL:-6}}"
echo "Built build/web/ (serve it with tools/web/serve.sh)"
