#!/bin/sh
# Plays every scenario script through the native binary and through the web
# build's driver under Node, and compares the two traces line for line: the
# browser build (no threads, portable number text) must play exactly as the
# native one does.
#
#   tools/wasm_traces.sh [NATIVE_UPDRAFT] [WEB_UPDRAFT_JS]
#   (defaults: build/release/updraft and build/web/updraft.js)
#
# The web build must be linked so that Node can run it (Emscripten's default
# environments include Node). Exit 0 when every trace is the same.
set -u
cd "$(dirname "$0")/.." || exit 2
native=${1:-build/release/updraft}
web=${2:-build/web/updraft.js}
for f in "$native" "$web"; do
  [ -e "$f" ] || { echo "wasm_traces: no $f (build it first)" >&2; exit 2; }
done
command -v node >/dev/null || { echo "wasm_traces: node is missing (apt-get install nodejs)" >&2; exit 2; }
webdir=$(cd "$(dirname "$web")" && pwd)
webjs=$(basename "$web")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
same=0
differ=0
for script in $(find tests/scenarios -name '*.script' | sort); do
  args=$(head -n 5 "$script" | sed -n 's/^# args://p' | head -n 1)
  rm -rf "$work/data" && mkdir -p "$work/data"
  # shellcheck disable=SC2086
  "$native" --headless --data-dir "$work/data" --script "$script" --trace "$work/native.jsonl" \
    $args >/dev/null 2>&1
  # shellcheck disable=SC2086
  (cd "$webdir" && node --no-experimental-fetch "$webjs" --headless --data-dir /tmp/data \
    --script - --trace - $args <"$OLDPWD/$script" 2>/dev/null) |
    sed -n 's/^trace //p' >"$work/web.jsonl"
  if cmp -s "$work/native.jsonl" "$work/web.jsonl"; then
    same=$((same + 1))
  else
    differ=$((differ + 1))
    echo "differs: $script"
    diff "$work/native.jsonl" "$work/web.jsonl" | head -n 6
  fi
done
echo "wasm_traces: $same the same, $differ different"
[ "$differ" -eq 0 ]
