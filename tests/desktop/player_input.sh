#!/bin/sh
# A player at the window, through the X server: a click on the briefing's
# close button, the engine started, the throttle dragged up with the mouse,
# a key held, a click on nothing. Points are for a 640 x 360 window (1/3
# pixel per canvas unit). Reads its stdin (the window's output) to the
# end, so the window never writes into a closed pipe.
for i in $(seq 1 100); do
  W=$(xdotool search --name '^Updraft$' 2>/dev/null | head -1)
  [ -n "$W" ] && break
  sleep 0.1
done
if [ -n "$W" ]; then
  sleep 1
  xdotool mousemove --window "$W" 320 176 click 1
  sleep 0.5
  xdotool mousemove --window "$W" 463 310 mousedown 1
  sleep 0.15
  xdotool mouseup 1
  sleep 7.5
  xdotool mousemove --window "$W" 53 330 mousedown 1
  for y in 320 300 275 250 225 200 175 150 143; do
    xdotool mousemove --window "$W" 53 "$y"
    sleep 0.03
  done
  xdotool mouseup 1
  sleep 1
  xdotool keydown a
  sleep 0.4
  xdotool keyup a
  xdotool mousemove --window "$W" 50 50 click 1
else
  echo "player_input.sh: no window named Updraft" >&2
fi
cat > /dev/null
