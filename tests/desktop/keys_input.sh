#!/bin/sh
# A player's keys at the window, through the X server, while keys.script
# flies level 2: "i" held climbs on the up/down slider (its key control
# drags it up, and lets it spring back to 0), "a" held turns left on the
# left button. Reads its stdin (the window's output) to the end, so the
# window never writes into a closed pipe.
for i in $(seq 1 100); do
  W=$(xdotool search --name '^Updraft$' 2>/dev/null | head -1)
  [ -n "$W" ] && break
  sleep 0.1
done
if [ -n "$W" ]; then
  xdotool mousemove --window "$W" 320 50
  sleep 9
  xdotool keydown i
  sleep 0.6
  xdotool keyup i
  sleep 0.3
  xdotool keydown a
  sleep 0.5
  xdotool keyup a
else
  echo "keys_input.sh: no window named Updraft" >&2
fi
cat > /dev/null
