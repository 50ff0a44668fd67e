# The window records what it plays (--record), and the headless replay of
# the recording does what the window did: the same game-visible trace (logs,
# store writes, scene loads, sounds, events, dumps; not the driver's own
# input records) and so the same final helicopter position.
#   scripted  the window plays the level-2 flight script of tests/driver,
#             in a window of another shape than the headless screen's
#   player    the window plays with no script and ends by closing after a
#             screenshot at 1 s: fixed frames of 1/60 s, then a quit
#   mouse     (with xdotool) a player clicks, drags the throttle and holds a
#             key through the X server for 14 s (player_input.sh)
#   keys      (with xdotool) keys.script flies level 2 while a player holds
#             keys that drive the flight controls (keys_input.sh)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

# The trace lines a replay must reproduce, one string each.
function(game_visible trace out)
  file(READ ${trace} text)
  string(REPLACE ";" "<semicolon>" text "${text}")
  string(REPLACE "\n" ";" lines "${text}")
  set(kept "")
  foreach(line IN LISTS lines)
    if(line STREQUAL "")
      continue()
    endif()
    string(JSON kind ERROR_VARIABLE bad GET "${line}" kind)
    if(bad)
      message(FATAL_ERROR "${trace}: not a trace record: ${line}")
    endif()
    if(kind STREQUAL "input")
      continue()
    endif()
    if(kind STREQUAL "expect")
      string(JSON line REMOVE "${line}" line)
    endif()
    list(APPEND kept "${line}")
  endforeach()
  set(${out} "${kept}" PARENT_SCOPE)
endfunction()

function(run what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${what} exited ${rc}:\n${out}${err}")
  endif()
endfunction()

# The window, with a player's input script beside it when `player` is set
# (the window's output is piped into it).
function(run_window what player)
  if(player)
    execute_process(COMMAND ${ARGN} COMMAND sh ${player} RESULTS_VARIABLE rcs
      ERROR_VARIABLE err)
    list(GET rcs 0 rc)
  else()
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  endif()
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${what} exited ${rc}:\n${out}${err}")
  endif()
endfunction()

function(check name player)
  set(dir ${WORK}/${name})
  file(MAKE_DIRECTORY ${dir})
  run_window("the window (${name})" "${player}" ${UPDRAFT} --scene GamePlay
    --data-dir ${dir}/window --trace ${dir}/window.jsonl --record ${dir}/recorded.script ${ARGN})
  file(STRINGS ${dir}/recorded.script header LIMIT_COUNT 1 REGEX "^# args:")
  if(NOT header)
    message(FATAL_ERROR "${dir}/recorded.script has no '# args:' line")
  endif()
  string(REGEX REPLACE "^# args:[ ]*" "" args "${header}")
  separate_arguments(args UNIX_COMMAND "${args}")
  run("the headless replay (${name})" ${UPDRAFT} --headless --data-dir ${dir}/replay
    --script ${dir}/recorded.script --trace ${dir}/replay.jsonl ${args})
  game_visible(${dir}/window.jsonl played)
  game_visible(${dir}/replay.jsonl replayed)
  if(NOT played STREQUAL replayed)
    message(FATAL_ERROR "${name}: the replay of ${dir}/recorded.script differs from the window's "
      "run; compare ${dir}/window.jsonl with ${dir}/replay.jsonl")
  endif()
  list(LENGTH played n)
  message("${name}: ${n} trace records alike")
endfunction()

check(scripted "" --script ${DRIVER_TESTS}/flight.script --size 500x400)
file(READ ${WORK}/scripted/window.jsonl text)
if(NOT text MATCHES "\"target\":\"HeliManager/Helicopters/Sparrow\"")
  message(FATAL_ERROR "the scripted run dumped no helicopter position")
endif()
file(READ ${WORK}/scripted/recorded.script rec)
if(NOT rec MATCHES "\nscreen 500 400\n")
  message(FATAL_ERROR "the recording does not give the window's size; it reads:\n${rec}")
endif()

check(player "" --screenshot ${WORK}/player.png --at 1)
file(READ ${WORK}/player/recorded.script rec)
if(NOT rec MATCHES "\nframes 60\nquit\n$")
  message(FATAL_ERROR "a player's recording ends with 60 frames and the quit; it reads:\n${rec}")
endif()

find_program(XDOTOOL xdotool)
if(XDOTOOL)
  check(mouse ${HERE}/player_input.sh --size 640x360 --screenshot ${WORK}/mouse.png --at 14)
  file(READ ${WORK}/mouse/recorded.script rec)
  if(NOT rec MATCHES "\n(click|press|finger down) ")
    message(FATAL_ERROR "the player's mouse was not recorded; the recording reads:\n${rec}")
  endif()
  check(keys ${HERE}/keys_input.sh --size 640x360 --script ${HERE}/keys.script)
  file(READ ${WORK}/keys/recorded.script rec)
  if(NOT rec MATCHES "\nkey i\n" OR NOT rec MATCHES "\nkey a\n")
    message(FATAL_ERROR "the player's keys were not recorded; the recording reads:\n${rec}")
  endif()
else()
  message("no xdotool: the recording of a player's mouse and keys is not checked")
endif()
