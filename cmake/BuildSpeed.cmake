# Build speed. The CI presets (release, asan-ubsan, tsan) build as unity
# builds (CMAKE_UNITY_BUILD, batches of 32 files): GCC spends most of a
# file's time generating code for the inline functions it uses
# (nlohmann/json, GoogleTest, the standard library, our lambdas), and a
# batch generates each of them once instead of once a file. Measured on two
# cores of a busy machine (taskset, -j2, a clean release tree, CPU seconds):
# batches of 8 took 592, of 16 418; with the tests' own files at -O0
# (CMakeLists.txt) batches of 8 took 462, of 16 384, of 32 306-342.
# The ASan+UBSan tree went from 600 to 507 with batches of 32.
#
# Precompiled headers do not pay in these trees: the same release tree with
# them took 316-388 CPU seconds against 306-342 without (two runs each), so
# UD_PCH stays off there. A file edited in a unity tree recompiles its
# batch; a plain tree (`cmake -S . -B build/x`) compiles each file alone.
#
# Precompiled headers stay an option (UD_PCH, off; on in the web preset and
# tools/fuzz.sh's clang tree, which build file by file): each of
# the header sets below is compiled once per tree, and every target with the
# same compile flags reuses it.
#
# Two carriers, because a precompiled header is only valid for files built
# with the flags it was built with:
#   ud_pch       the game, the platform services, the driver and the
#                benchmarks (our warnings + ud_common's definitions)
#   ud_test_pch  the unit tests (the tests' options, -O0 included, plus
#                GoogleTest's flags)
#
# ud_use_pch(<target>...) and ud_use_test_pch(<target>...) put a target on
# one. A target built with other code-generation flags (-O, -fPIC) or with a
# definition these headers look at cannot share it: GCC refuses the header
# (CMake adds -Winvalid-pch, an error with -Werror), so a mismatch shows at
# once instead of silently slowing the build. Extra warnings or definitions
# of our own are fine.
#
# GCC before 13 drops the `#pragma GCC diagnostic` regions of headers that
# come from a precompiled header, so libstdc++'s own silencing of three
# middle-end warnings about std::string (false positives at -O2/-O3) is lost.
# Files built on a precompiled header turn just those three off there
# (UD_PCH_FLAGS); the sanitizer runs still check every access at run time.
#
# The sanitizer presets build with clang and link with lld: clang
# generates the instrumented -O1 code of the ASan+UBSan tree in much less
# time than GCC 12. The same clean tree on two cores at the same time:
# GCC 399 s wall (779 CPU seconds of compiles, 38 of links), clang + lld
# 236 s (462 and 17); its tests took 121 and 119 s. The release tree stays
# on GCC, so both compilers keep our warnings at -Werror. The TSan tree's
# threaded tests, on the same two cores: 162 s with GCC, 102 s with clang
# + lld; its tests 13 s. The release tree links with lld too: its links
# took 7 CPU seconds against 20 with GNU ld.
#
# With clang the ASan+UBSan tree keeps batches of 32 and no precompiled
# headers: batches of 64 took 494 CPU seconds of compiles and 252 s wall,
# of 16 535 and 272, of 32 462 and 236; precompiled headers 440 and 229 on
# two faster cores, no gain (clang parses a batch in about 6 of its 50 s;
# the rest is generating the instrumented code).
#
# The sanitizer presets also build with -g1 (line tables only): their
# reports still name the file and line of every frame, and each file
# compiles about a fifth faster than with full debug information.

option(UD_PCH "Precompile the heavy third-party and standard headers" OFF)

# A unity build compiles each .cpp inside a batch file, so GCC takes the
# types in a file's anonymous namespace for a header's and warns when a
# class of that file holds one; in a file of its own that is no fault.
if(CMAKE_UNITY_BUILD AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  list(APPEND UD_WARNINGS -Wno-subobject-linkage)
endif()

# GCC 12 takes a one-character literal assigned to a std::string for an
# overlapping copy when enough is inlined around it (GCC bug 105329): a
# false alarm that comes and goes as files join or leave a unity batch.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  list(APPEND UD_WARNINGS -Wno-restrict)
endif()

set(UD_PCH_FLAGS "")
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  set(UD_PCH_FLAGS -Wno-array-bounds -Wno-stringop-overflow -Wno-stringop-overread)
endif()

set(UD_PCH_HEADERS
  <algorithm> <array> <atomic> <chrono> <cmath> <cstddef> <cstdint> <cstring> <filesystem>
  <fstream> <functional> <limits> <map> <memory> <mutex> <optional> <set> <sstream>
  <stdexcept> <string> <string_view> <thread> <unordered_map> <utility> <vector>
  <glm/glm.hpp> <glm/gtc/quaternion.hpp> <nlohmann/json.hpp>)

set(ud_pch_stub ${CMAKE_BINARY_DIR}/ud_pch_stub.cpp)
if(UD_PCH)
  file(CONFIGURE OUTPUT ${ud_pch_stub} CONTENT "// Compiles the precompiled header.\n")
  add_library(ud_pch OBJECT ${ud_pch_stub})
  target_compile_options(ud_pch PRIVATE ${UD_WARNINGS} ${UD_PCH_FLAGS})
  target_link_libraries(ud_pch PRIVATE ud_common)
  target_precompile_headers(ud_pch PRIVATE ${UD_PCH_HEADERS})
endif()

function(ud_use_pch)
  if(UD_PCH)
    foreach(t ${ARGN})
      target_precompile_headers(${t} REUSE_FROM ud_pch)
      target_compile_options(${t} PRIVATE ${UD_PCH_FLAGS})
    endforeach()
  endif()
endfunction()

function(ud_use_test_pch)
  if(NOT UD_PCH)
    return()
  endif()
  if(NOT TARGET ud_test_pch)
    add_library(ud_test_pch OBJECT ${ud_pch_stub})
    target_compile_options(ud_test_pch PRIVATE ${UD_TEST_OPTIONS} ${UD_PCH_FLAGS})
    target_link_libraries(ud_test_pch PRIVATE ud_common GTest::gtest)
    target_precompile_headers(ud_test_pch PRIVATE ${UD_PCH_HEADERS} <gtest/gtest.h>)
  endif()
  foreach(t ${ARGN})
    target_precompile_headers(${t} REUSE_FROM ud_test_pch)
    target_compile_options(${t} PRIVATE ${UD_PCH_FLAGS})
  endforeach()
endfunction()
