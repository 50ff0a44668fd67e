#!/usr/bin/env bash
# Kills the game at random moments of a save loop, N times (default 1000), and
# checks the store after every kill: it opens (nothing moved aside as
# corrupt), passes SQLite's integrity check, holds one consistent generation
# (two keys and the coins written by one save agree), and is never older than
# the last save the run had reported in its trace.
#
#   tools/killtest.sh [N] [BUILD]    BUILD: the tree with updraft (build/release)
#
# Each round plays GamePlay headless: "set genA G", "set genB G" and
# "call CoinManager.UpdateCoins 1" (which saves every key) for the next 2,000
# generations (about half a second of saves), and is sent SIGKILL after
# 0-700 ms: before, during or after its first save, mid-loop, or at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-1000}
game=${2:-build/release}/updraft
command -v sqlite3 >/dev/null || { echo "killtest: needs the sqlite3 program"; exit 2; }
[ -x "$game" ] || { echo "killtest: no $game (build it first)"; exit 2; }
work=$(mktemp -d "${TMPDIR:-/tmp}/ud-killtest-XXXXXX")
trap 'rm -rf "$work"' EXIT
data=$work/data

value() {  # KEY -> its value in the store, 0 when absent
  sqlite3 "$data/prefs.sqlite3" "SELECT value FROM prefs WHERE key = '$1'" 2>/dev/null | grep . || echo 0
}

start=$SECONDS
reported=0 saves=0
for ((round = 1; round <= rounds; round++)); do
  coins=$(value coins)
  {
    for ((g = coins + 1; g <= coins + 2000; g++)); do
      printf 'set genA %d\nset genB %d\ncall CoinManager.UpdateCoins 1\n' "$g" "$g"
    done
  } >"$work/loop.script"
  "$game" --headless --scene GamePlay --data-dir "$data" --script "$work/loop.script" \
    --trace "$work/trace.jsonl" >/dev/null 2>&1 &
  pid=$!
  sleep "0.$(printf '%03d' $((RANDOM % 700)))"
  kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true

  # The last save the run reported: the coins written just before it.
  last=$({ grep -E '"kind":"(save|store)"' "$work/trace.jsonl" 2>/dev/null || true; } |
    awk -F'"value":' '/"key":"coins"/ { split($2, v, "}"); c = v[1] } /"kind":"save"/ { s = c } END { print s + 0 }')
  [ "$last" -gt "$reported" ] && reported=$last

  fail() { echo "killtest: round $round: $*"; cp -r "$data" "$work/../ud-killtest-failed-$round"; exit 1; }
  if ls "$data" | grep -q corrupt; then fail "the store was moved aside as corrupt"; fi
  [ -f "$data/prefs.sqlite3" ] || { [ "$reported" -eq 0 ] && continue; fail "no store after saves"; }
  check=$(sqlite3 "$data/prefs.sqlite3" "PRAGMA integrity_check" 2>&1)
  [ "$check" = ok ] || fail "integrity check: $check"
  a=$(value genA) b=$(value genB) c=$(value coins)
  [ "$a" = "$b" ] && [ "$a" = "$c" ] || fail "mixed generations: genA $a, genB $b, coins $c"
  [ "$c" -ge "$reported" ] || fail "rolled back: coins $c, but save $reported was reported"
  saves=$c
done
echo "killtest: $rounds kills, $saves saves, every store whole, consistent and never older" \
  "than a reported save ($((SECONDS - start)) s)"
