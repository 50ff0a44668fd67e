#!/bin/sh
# A player at the window, through the X server: a click on the briefing's
# close button, the engine started, the throttle dragged up with the mouse,
# a key held, a click on nothing. Canvas points are for a 1280 x 720 window
# (2/3 pixel per canvas unit). Reads its stdin (the window's output) to the
# end, so the window never writes into a closed pipe.
for i in $(seq 1 100); do
  W=$(xdotool search --name '^Updraft$' 2>/dev/null | head -1)
  [ -n "$W" ] && break
  sleep 0.1
done
if [ -n "$W" ]; then
  sleep 1
  xdotool mousemove --window "$W" 640 353 click 1
  sleep 0.5
  xdotool mousemove --window "$W" 926 620 mousedown 1
  sleep 0.15
  xdotool mouseup 1
  sleep 7.5
  xdotool mousemove --window "$W" 106 660 mousedown 1
  for y in 640 600 550 500 450 400 350 300 287; do
    xdotool mousemove --window "$W" 106 "$y"
    sleep 0.03
  done
  xdotool mouseup 1
  sleep 1
  xdotool keydown a
  sleep 0.4
  xdotool keyup a
  xdotool mousemove --window "$W" 100 100 click 1
else
  echo "player_input.sh: no window named Updraft" >&2
fi
cat > /dev/null
