# Installing and packaging the game.
#
#   cmake --install build/release --prefix /opt/updraft
#   cd build/release && cpack -G DEB        (updraft_<version>_<arch>.deb)
#
# lays out
#   bin/updraft
#   lib/updraft/                  our own SDL2 and SDL2_ttf, when built (tools/desktop-deps.sh)
#   share/updraft/                the assets (scenes, templates, sounds)
#   share/updraft/fonts/          the window's font and its licence
#   share/applications/updraft.desktop
#   share/icons/hicolor/scalable/apps/updraft.svg
#
# The game looks for its assets beside itself first (../share/updraft), so
# an install works under any prefix and a package unpacked anywhere
# (app/driver/AssetPaths.h); the font, desktop entry and icon go with the
# window only.
include(GNUInstallDirs)

set_property(SOURCE src/app/driver/AssetPaths.cpp APPEND PROPERTY COMPILE_DEFINITIONS
  UD_BUILD_DIR="${CMAKE_BINARY_DIR}" UD_INSTALL_DATA_DIR="${CMAKE_INSTALL_FULL_DATADIR}")

install(TARGETS updraft RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY assets/ DESTINATION ${CMAKE_INSTALL_DATADIR}/updraft)

get_target_property(ud_app_defs updraft COMPILE_DEFINITIONS)
if("UD_HAVE_DESKTOP=1" IN_LIST ud_app_defs)
  find_file(UD_FONT DejaVuSans-Bold.ttf PATHS /usr/share/fonts/truetype/dejavu NO_DEFAULT_PATH)
  find_file(UD_FONT_LICENCE copyright PATHS /usr/share/doc/fonts-dejavu-core NO_DEFAULT_PATH)
  if(UD_FONT)
    install(FILES ${UD_FONT} DESTINATION ${CMAKE_INSTALL_DATADIR}/updraft/fonts)
    if(UD_FONT_LICENCE)
      install(FILES ${UD_FONT_LICENCE} DESTINATION ${CMAKE_INSTALL_DATADIR}/updraft/fonts
        RENAME DejaVuSans-Bold.copyright)
    endif()
  else()
    message(STATUS "No DejaVu Sans Bold: the install ships no font (the window asks fontconfig)")
  endif()
  # Our own SDL2 and SDL2_ttf (tools/desktop-deps.sh) go with the game, beside it in
  # lib/updraft, found through the binary's $ORIGIN-relative run path. Debian's SDL_mixer, opened
  # at run time, finds this libSDL2-2.0.so.0 already loaded by its soname.
  if(UD_NATIVE_SDL)
    set(ud_private_lib ${CMAKE_INSTALL_LIBDIR}/updraft)
    foreach(lib libSDL2-2.0.so.0 libSDL2_ttf-2.0.so.0)
      file(REAL_PATH "${UD_NATIVE_SDL}/lib/${lib}" ud_lib_file)
      install(FILES "${ud_lib_file}" DESTINATION ${ud_private_lib} RENAME ${lib})
    endforeach()
    file(RELATIVE_PATH ud_bin_to_lib "/${CMAKE_INSTALL_BINDIR}" "/${ud_private_lib}")
    set_target_properties(updraft PROPERTIES INSTALL_RPATH "$ORIGIN/${ud_bin_to_lib}")
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS "${ud_private_lib}")
  endif()
  install(FILES cmake/package/updraft.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES cmake/package/updraft.svg
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
endif()

set(CPACK_PACKAGE_NAME updraft)
set(CPACK_PACKAGE_VENDOR "Updraft")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "3D helicopter mission game")
set(CPACK_PACKAGE_CONTACT "Updraft developers <updraft@localhost>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The window opens SDL_mixer at run time (app/desktop/MixerAudio), where the
# linked-library scan cannot see it.
get_target_property(ud_install_defs updraft COMPILE_DEFINITIONS)
if("UD_HAVE_DESKTOP=1" IN_LIST ud_install_defs)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libsdl2-mixer-2.0-0")
endif()
include(CPack)
