# Cross-builds the game for arm64 Linux (the processor of every phone the game runs on) with
# Debian's cross compilers and the arm64 libraries installed beside the native ones (multiarch):
# scripts/setup arm64 installs them. Programs built here run on this machine through qemu's
# user emulation, so ctest and gtest_discover_tests work unchanged (CMAKE_CROSSCOMPILING_EMULATOR).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

# Multiarch: the arm64 libraries live in /usr/lib/aarch64-linux-gnu under the ordinary root, the
# C library of the cross compiler in /usr/aarch64-linux-gnu. Libraries, headers and CMake package
# files are taken from there only; programs (pkg-config, python3, sox...) are the machine's own.
set(CMAKE_FIND_ROOT_PATH /usr/aarch64-linux-gnu /)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config reads the arm64 .pc files only (never the native ones beside them).
find_program(SF_ARM64_PKG_CONFIG NAMES aarch64-linux-gnu-pkg-config)
if(SF_ARM64_PKG_CONFIG)
  set(PKG_CONFIG_EXECUTABLE ${SF_ARM64_PKG_CONFIG} CACHE FILEPATH "pkg-config for arm64")
else()
  set(ENV{PKG_CONFIG_LIBDIR} "/usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig")
endif()

find_program(SF_QEMU_AARCH64 NAMES qemu-aarch64-static qemu-aarch64)
if(NOT SF_QEMU_AARCH64)
  message(FATAL_ERROR "qemu-aarch64-static not found: scripts/setup arm64 installs it (qemu-user-static)")
endif()
# The arm64 loader and libraries are found under / (multiarch), so qemu needs no prefix.
set(CMAKE_CROSSCOMPILING_EMULATOR ${SF_QEMU_AARCH64})
