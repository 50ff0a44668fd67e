# Starts the window on "GamePlay" (the first scene while the game has none)
# with a short script, takes a screenshot and checks it shows the scene. In
# GamePlay it plays the same script a second time, hiding the flight
# controls just before the shot: the two shots must differ on both lower
# sides of the screen, where the throttle and the climb/dive controls sit.
# The window is 640 x 360: under Mesa's software renderer a frame's time
# grows with its pixels, and this shape lays out as 1280 x 720 does.
# Last, the first frame of the splash through GLX (the window's choice on
# X11) and through EGL (when a player asks SDL for it), and through GLX with
# its linked programs read back from the cache, then with every kept program
# damaged: the same picture each time. The runs keep their programs under
# WORK, not in the user's cache.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
set(ENV{XDG_CACHE_HOME} ${WORK}/cache)

if(EXISTS ${ASSETS}/scenes/GamePlay.json)
  set(scene GamePlay)
  set(script ${HERE}/gameplay.script)
else()
  set(scene Sandbox)
  set(script ${HERE}/sandbox.script)
endif()
# The shot is taken this long into the run: after the script's own waits.
file(STRINGS ${script} at_line REGEX "^# shot at:")
string(REGEX REPLACE "^# shot at:[ ]*" "" at "${at_line}")

function(play name script_file)
  execute_process(
    COMMAND ${UPDRAFT} --scene ${scene} --size 640x360 --data-dir ${WORK}/${name}
      --script ${script_file}
      --trace ${WORK}/${name}.jsonl --screenshot ${WORK}/${name}.png --at ${at}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  message("${out}${err}")
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "the window run '${name}' exited ${rc}; trace: ${WORK}/${name}.jsonl")
  endif()
endfunction()

play(shot ${script})
if(scene STREQUAL "GamePlay")
  file(READ ${script} text)
  file(WRITE ${WORK}/hidden.script "${text}\ncall UIController.HideHeliControls\nwait 1.5\n")
  play(hidden ${WORK}/hidden.script)
  set(check_args --differs ${WORK}/hidden.png 0 0.35 0.32 1 0.68 0.35 1 1)
endif()

execute_process(COMMAND ${CHECK} ${WORK}/shot.png ${check_args} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the screenshot ${WORK}/shot.png does not show the scene (see above)")
endif()

# The first frame through GLX, then through EGL, each with a cache of its
# own; then GLX again from the programs its first run kept, and from damaged ones.
set(kept ${WORK}/cache-glx/updraft/programs)
foreach(run glx egl glx-kept glx-damaged)
  set(env XDG_CACHE_HOME=${WORK}/cache-glx)
  if(run STREQUAL "egl")
    set(env SDL_VIDEO_X11_FORCE_EGL=1 XDG_CACHE_HOME=${WORK}/cache-egl)
  endif()
  if(run STREQUAL "glx-damaged")
    file(GLOB programs ${kept}/*.bin)
    if(NOT programs)
      message(FATAL_ERROR "the window kept no linked program in ${kept}")
    endif()
    foreach(f ${programs})
      file(WRITE ${f} "damaged")
    endforeach()
  endif()
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env ${env} ${UPDRAFT} --size 640x360 --data-dir ${WORK}/${run}
      --screenshot ${WORK}/${run}.png
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "the splash through ${run} exited ${rc}:\n${out}${err}")
  endif()
  if(NOT run STREQUAL "glx")
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${WORK}/${run}.png ${WORK}/glx.png
      RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "the splash's first frame differs between ${run} and glx: ${WORK}/${run}.png, ${WORK}/glx.png")
    endif()
  endif()
endforeach()
# A damaged program is compiled again and replaced.
foreach(f ${programs})
  file(READ ${f} head LIMIT 7)
  if(head STREQUAL "damaged")
    message(FATAL_ERROR "the damaged program ${f} was not replaced")
  endif()
endforeach()
