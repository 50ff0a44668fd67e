# Builds the Debian package of the tree in BUILD, unpacks it into WORK/root
# and plays SCRIPT with the unpacked binary: no UPDRAFT_ASSETS, no source
# tree, only what the package holds.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
execute_process(COMMAND cpack -G DEB --config ${BUILD}/CPackConfig.cmake -B ${WORK}/deb
  WORKING_DIRECTORY ${BUILD} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
file(GLOB debs ${WORK}/deb/*.deb)
if(NOT rc EQUAL 0 OR NOT debs)
  message(FATAL_ERROR "cpack -G DEB failed (${rc}):\n${out}")
endif()
list(GET debs 0 deb)
execute_process(COMMAND dpkg-deb -x ${deb} ${WORK}/root RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "dpkg-deb -x ${deb} failed (${rc})")
endif()
execute_process(COMMAND dpkg-deb -f ${deb} Package Section Depends OUTPUT_VARIABLE fields)
message(STATUS "${deb}:\n${fields}")

set(root ${WORK}/root/usr)
set(want bin/updraft share/updraft/scenes/order.json share/updraft/scenes/GamePlay.json
  share/updraft/sounds/click.wav)
if(WINDOW)
  list(APPEND want share/updraft/fonts/DejaVuSans-Bold.ttf share/applications/updraft.desktop
    share/icons/hicolor/scalable/apps/updraft.svg)
  if(OWN_SDL)
    # Our own SDL2 and SDL2_ttf go in the package, and the unpacked game must load those.
    list(APPEND want lib/updraft/libSDL2-2.0.so.0 lib/updraft/libSDL2_ttf-2.0.so.0)
    execute_process(COMMAND ldd ${root}/bin/updraft OUTPUT_VARIABLE libs)
    foreach(lib libSDL2-2.0.so.0 libSDL2_ttf-2.0.so.0)
      if(NOT libs MATCHES "${lib} => ${root}/bin/\\.\\./lib/updraft/${lib}")
        message(FATAL_ERROR "the unpacked game does not load its own ${lib}:\n${libs}")
      endif()
    endforeach()
    # Its audio, Wayland and KMS backends and harfbuzz are opened when used, never at start.
    if(libs MATCHES "(libpulse|libpipewire|libasound|libwayland|libdecor|libgbm|libharfbuzz)[^ ]*")
      message(FATAL_ERROR "the unpacked game maps ${CMAKE_MATCH_0} at start:\n${libs}")
    endif()
  elseif(NOT fields MATCHES "Depends:[^\n]*libsdl2-2.0")
    message(FATAL_ERROR "the package does not depend on SDL2:\n${fields}")
  endif()
  # Opened at run time, so only the package's own list names it.
  if(NOT fields MATCHES "Depends:[^\n]*libsdl2-mixer-2.0-0")
    message(FATAL_ERROR "the package does not depend on SDL_mixer:\n${fields}")
  endif()
endif()
foreach(f ${want})
  if(NOT EXISTS ${root}/${f})
    message(FATAL_ERROR "the package has no ${f}")
  endif()
endforeach()

# The unpacked game must start in the scene its own copy names first, so
# point that copy elsewhere than the source tree's.
file(WRITE ${root}/share/updraft/scenes/order.json "{\"first\": \"MainMenu\"}\n")
execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=UPDRAFT_ASSETS
    ${root}/bin/updraft --headless --data-dir ${WORK}/data --script ${SCRIPT}
    --trace ${WORK}/trace.jsonl
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the unpacked game exited ${rc}:\n${out}\ntrace: ${WORK}/trace.jsonl")
endif()
