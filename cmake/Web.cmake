# The browser build (Emscripten): the same game and window code, linked with
# the web libraries that tools/web/deps.sh builds into its cache (SDL2,
# SDL2_ttf, SDL2_mixer, freetype, SQLite), into a folder of static files:
# the page, updraft.js/.wasm/.data, the manifest, the icons and the service
# worker. tools/web/build.sh passes UD_WEB_DEPS (the cache folder).
#
# The page's side of what the program does in the browser is in
# src/app/web/README.md. The web build is single-threaded: no -pthread, so the page needs no
# cross-origin isolation to run (tools/web/serve.sh sends those headers
# anyway, for a later threaded build).

set(UD_WEB_DEPS "" CACHE PATH "The web libraries' folder (tools/web/deps.sh prints it)")
set(UD_WEB_OUT "${CMAKE_SOURCE_DIR}/build/web" CACHE PATH "Where the page and its files go")
if(NOT EXISTS "${UD_WEB_DEPS}/lib/libSDL2.a")
  message(FATAL_ERROR "UD_WEB_DEPS (${UD_WEB_DEPS}) holds no web libraries: run tools/web/build.sh")
endif()
list(PREPEND CMAKE_FIND_ROOT_PATH "${UD_WEB_DEPS}")
list(PREPEND CMAKE_PREFIX_PATH "${UD_WEB_DEPS}")

# The engine throws; exceptions must unwind through wasm.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)
# Emscripten 3.1.6's C++ library has only the experimental coroutines, which
# its clang warns about on every co_await (the compatibility header maps them).
add_compile_options(-Wno-deprecated-experimental-coroutine)

# GLM and nlohmann-json are header-only: give emcc a folder with just their
# headers, never the host's whole include directory (its libc headers would
# shadow Emscripten's).
set(ud_hdr "${CMAKE_BINARY_DIR}/host-headers")
foreach(dir glm nlohmann)
  if(NOT EXISTS "/usr/include/${dir}")
    message(FATAL_ERROR "/usr/include/${dir} missing: install libglm-dev and nlohmann-json3-dev")
  endif()
  file(COPY "/usr/include/${dir}" DESTINATION "${ud_hdr}")
endforeach()
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
add_library(glm::glm INTERFACE IMPORTED)
set_target_properties(nlohmann_json::nlohmann_json glm::glm PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES "${ud_hdr}")

add_library(SQLite::SQLite3 STATIC IMPORTED)
set_target_properties(SQLite::SQLite3 PROPERTIES
  IMPORTED_LOCATION "${UD_WEB_DEPS}/lib/libsqlite3.a"
  INTERFACE_INCLUDE_DIRECTORIES "${UD_WEB_DEPS}/include")
add_library(Threads::Threads INTERFACE IMPORTED)

# SDL2 and friends, as static libraries (their own CMake packages).
find_package(SDL2 CONFIG REQUIRED)
find_package(SDL2_ttf CONFIG REQUIRED)
find_package(SDL2_mixer CONFIG REQUIRED)
foreach(lib SDL2 SDL2_ttf SDL2_mixer)
  if(NOT TARGET ${lib}::${lib} AND TARGET ${lib}::${lib}-static)
    add_library(${lib}::${lib} ALIAS ${lib}::${lib}-static)
  endif()
endforeach()

# Link options of the page's program (the updraft target), see ud_web_page().
set(UD_WEB_LINK_OPTIONS
  -sUSE_SDL=0 -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2 -sALLOW_MEMORY_GROWTH=1
  -sINITIAL_MEMORY=64MB -sENVIRONMENT=web -sMINIFY_HTML=0 -sEXIT_RUNTIME=0
  "-sEXPORTED_RUNTIME_METHODS=[FS,callMain]"
  "-sEXPORTED_FUNCTIONS=[_main]"
  # What Emscripten's own SDL2 port adds for SDL's audio and callbacks (from
  # a file: the names start with a dollar that no shell quoting survives).
  "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_SOURCE_DIR}/cmake/web-sdl2-js.json"
  -lidbfs.js
  "--preload-file=${CMAKE_SOURCE_DIR}/assets@/assets"
  # The window's font, where the game looks for its own copy first.
  "--preload-file=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf@/assets/fonts/DejaVuSans-Bold.ttf")

# ud_web_page(<target>): links <target> as the page's program into UD_WEB_OUT;
# the target web_site writes the rest of the site beside it (page, manifest,
# icons, and the service worker with the list and hash of every file).
function(ud_web_page target)
  set_target_properties(${target} PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY "${UD_WEB_OUT}")
  target_link_options(${target} PRIVATE ${UD_WEB_LINK_OPTIONS})
  file(GLOB_RECURSE assets CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/*)
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${assets})
  file(GLOB page CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/app/web/page/*)
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  set(stamp ${CMAKE_BINARY_DIR}/web-site.stamp)
  add_custom_command(OUTPUT ${stamp}
    COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/tools/web/site.py
      --page ${CMAKE_SOURCE_DIR}/src/app/web/page --out ${UD_WEB_OUT}
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS ${target} ${page} ${CMAKE_SOURCE_DIR}/tools/web/site.py
    COMMENT "Writing the page, manifest, icons and service worker into ${UD_WEB_OUT}")
  add_custom_target(web_site ALL DEPENDS ${stamp})
endfunction()
