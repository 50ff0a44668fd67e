#!/usr/bin/env bash
# Plays N level attempts (default 1000) in one headless run, every level in
# turn: load it, start the helicopter, fly a few seconds, then crash (odd
# attempts) or go back to the main menu (even ones). Reports the resident
# memory at the start, after warm-up (the first tenth of the attempts, at least ten) and at
# the end, which must stay within 5 % of the warm value, and the open files
# and threads.
#
#   tools/soak.sh [N] [BUILD]    BUILD: the tree with updraft (build/release)
set -euo pipefail
cd "$(dirname "$0")/.."
attempts=${1:-1000}
game=${2:-build/release}/updraft
[ -x "$game" ] || { echo "soak: no $game (build it first)"; exit 2; }
work=$(mktemp -d "${TMPDIR:-/tmp}/ud-soak-XXXXXX")
trap 'kill "${pid:-0}" 2>/dev/null || true; rm -rf "$work"' EXIT

{
  echo "set levelUnlock 20"
  for ((i = 1; i <= attempts; i++)); do
    echo "set level $(((i - 1) % 20 + 1))"
    echo "load GamePlay"
    echo "wait 0.5"
    echo "call TolvikHelicopter.StartHeli"
    echo "wait 4"
    if ((i % 2)); then
      echo "call TolvikHelicopter.HeliDestroy"
      echo "wait 3"
    else
      echo "call GameManager.btn_MainMenu"
      echo "wait 1.5"
    fi
  done
} >"$work/soak.script"

start=$SECONDS
"$game" --headless --scene MainMenu --data-dir "$work/data" --script "$work/soak.script" \
  >/dev/null 2>"$work/log" &
pid=$!
warm=$((attempts / 10 > 10 ? attempts / 10 : (attempts < 10 ? attempts : 10)))
sample() {  # -> "rss_kb fds threads"
  local rss threads
  rss=$(awk '/^VmRSS/ { print $2 }' "/proc/$pid/status" 2>/dev/null) || return 1
  threads=$(awk '/^Threads/ { print $2 }' "/proc/$pid/status" 2>/dev/null) || return 1
  [ -n "$rss" ] || return 1
  echo "$rss $(ls "/proc/$pid/fd" 2>/dev/null | wc -l) $threads"
}
initial="" first="" last=""
while kill -0 "$pid" 2>/dev/null; do
  if now=$(sample); then
    last=$now
    played=$(grep -c 'playing_level' "$work/log" || true)
    if [ -z "$initial" ] && [ "$played" -ge 1 ]; then initial=$now; fi
    if [ -z "$first" ] && [ "$played" -ge "$warm" ]; then first=$now; fi
  fi
  sleep 0.5
done
wait "$pid" && code=0 || code=$?
played=$(grep -c 'playing_level' "$work/log" || true)
[ -n "$first" ] || first=$last
read -r rssStart _ _ <<<"${initial:-$first}"
read -r rss0 fd0 th0 <<<"$first"
read -r rss1 fd1 th1 <<<"$last"
growth=$(awk -v a="$rss0" -v b="$rss1" 'BEGIN { printf "%+.1f", (b - a) * 100 / a }')
echo "soak: $played of $attempts attempts played in $((SECONDS - start)) s (exit $code)"
echo "soak: RSS $((rssStart / 1024)) MB in the first attempt, $((rss0 / 1024)) MB after $warm attempts ->" \
  "$((rss1 / 1024)) MB at the end ($growth %)"
echo "soak: open files $fd0 -> $fd1, threads $th0 -> $th1"
[ "$code" -eq 0 ] || { echo "soak: the run failed:"; tail -5 "$work/log"; exit 1; }
awk -v g="$growth" 'BEGIN { exit !(g <= 5) }' || { echo "soak: memory grew more than 5 %"; exit 1; }
