# Everything comes from Debian (deps/debian.txt); nothing is vendored. Box2D is built here from
# Debian's own source package (deps/debian-source.txt, unpacked by scripts/debian-source) instead of
# linking Debian's libbox2d, so that it is compiled with the game's flags, -ffp-contract=off above
# all: Debian's arm64 library fuses multiplies and adds and its x86-64 one cannot, and physics
# then parts between a phone and the desktop.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(nlohmann_json 3 REQUIRED)
find_package(CLI11 REQUIRED)
file(STRINGS ${PROJECT_SOURCE_DIR}/deps/debian-source.txt SF_BOX2D_PACKAGE REGEX "^box2d=")
if(NOT SF_BOX2D_SOURCE_DIR)
  # Another tree of the same release can be given with -DSF_BOX2D_SOURCE_DIR=...
  string(REPLACE "=" "_" SF_BOX2D_PACKAGE_DIR "${SF_BOX2D_PACKAGE}")
  set(SF_BOX2D_SOURCE_DIR "${PROJECT_SOURCE_DIR}/build/sources/${SF_BOX2D_PACKAGE_DIR}/source")
endif()
if(NOT EXISTS "${SF_BOX2D_SOURCE_DIR}/src/CMakeLists.txt")
  execute_process(COMMAND ${PROJECT_SOURCE_DIR}/scripts/debian-source box2d)
  if(NOT EXISTS "${SF_BOX2D_SOURCE_DIR}/src/CMakeLists.txt")
    message(FATAL_ERROR "Box2D's source is not in ${SF_BOX2D_SOURCE_DIR} and scripts/debian-source could not "
                        "unpack Debian's ${SF_BOX2D_PACKAGE} there; run it, or set SF_BOX2D_SOURCE_DIR to that tree")
  endif()
endif()
# Only the library: Box2D's unit tests, testbed and documentation stay out of the game's build.
set(BOX2D_BUILD_UNIT_TESTS OFF CACHE BOOL "" FORCE)
set(BOX2D_BUILD_TESTBED OFF CACHE BOOL "" FORCE)
set(BOX2D_BUILD_DOCS OFF CACHE BOOL "" FORCE)
# SYSTEM: the game's warnings are not asked of Box2D's headers, as with Debian's in /usr/include.
add_subdirectory(${SF_BOX2D_SOURCE_DIR} ${CMAKE_BINARY_DIR}/box2d EXCLUDE_FROM_ALL SYSTEM)
# Box2D's own code is not held to the game's warnings either: a newer compiler's warning in it does
# not stop the build.
set_target_properties(box2d PROPERTIES COMPILE_WARNING_AS_ERROR OFF POSITION_INDEPENDENT_CODE ON)
add_library(box2d::box2d ALIAS box2d)
find_package(OpenAL REQUIRED)
find_package(CURL REQUIRED)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(SDL2_IMAGE REQUIRED IMPORTED_TARGET SDL2_image)
pkg_check_modules(SDL2_TTF REQUIRED IMPORTED_TARGET SDL2_ttf)
pkg_check_modules(SNDFILE REQUIRED IMPORTED_TARGET sndfile)
pkg_check_modules(IMGUI REQUIRED IMPORTED_TARGET imgui)
find_path(TWEENY_INCLUDE_DIR tweeny/tweeny.h REQUIRED)
if(SF_BUILD_TESTS)
  find_package(GTest REQUIRED)
endif()
if(SF_BUILD_BENCH)
  find_package(benchmark REQUIRED)
endif()
