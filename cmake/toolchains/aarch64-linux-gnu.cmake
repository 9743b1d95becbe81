# Cross build for 64-bit ARM Linux with Debian's cross compiler (g++-aarch64-linux-gnu) and
# Debian's arm64 multiarch -dev packages (libbullet-dev:arm64, ...), all installed by
# `scripts/install-deps --arm64`. Tests run under qemu-user through CMAKE_CROSSCOMPILING_EMULATOR.
#   cmake --preset arm64 && cmake --build --preset arm64 && ctest --preset arm64
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(RIVLO_CROSS_TRIPLET aarch64-linux-gnu)

find_program(RIVLO_CROSS_CXX ${RIVLO_CROSS_TRIPLET}-g++)
find_program(RIVLO_CROSS_CC ${RIVLO_CROSS_TRIPLET}-gcc)
if(NOT RIVLO_CROSS_CXX OR NOT RIVLO_CROSS_CC)
  message(FATAL_ERROR "aarch64-linux-gnu.cmake: ${RIVLO_CROSS_TRIPLET}-g++ not found; "
                      "install it with scripts/install-deps --arm64 (package g++-aarch64-linux-gnu)")
endif()
set(CMAKE_C_COMPILER ${RIVLO_CROSS_CC})
set(CMAKE_CXX_COMPILER ${RIVLO_CROSS_CXX})

# Debian multiarch: arm64 libraries live in /usr/lib/aarch64-linux-gnu and arch-specific headers in
# /usr/include/aarch64-linux-gnu, next to the host's. With the library architecture set, find_library,
# find_path and find_package search those folders under each prefix and never the x86_64 ones.
# /usr/aarch64-linux-gnu holds the cross compiler's own C library and libstdc++.
set(CMAKE_LIBRARY_ARCHITECTURE ${RIVLO_CROSS_TRIPLET})
set(CMAKE_FIND_ROOT_PATH /usr/${RIVLO_CROSS_TRIPLET} /)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# Belt and braces: a host library or header found by some other route would link or compile
# against the wrong architecture.
set(CMAKE_IGNORE_PATH
  /usr/lib/x86_64-linux-gnu /lib/x86_64-linux-gnu /usr/include/x86_64-linux-gnu
  /usr/lib/x86_64-linux-gnu/cmake)
# The cross compiler searches /usr/include but not the multiarch header folder, where some -dev
# packages keep their architecture-specific configuration headers. Search it last, as the native
# compiler does, so that the cross C library's own headers still win.
set(CMAKE_C_FLAGS_INIT "-idirafter /usr/include/${RIVLO_CROSS_TRIPLET}")
set(CMAKE_CXX_FLAGS_INIT "-idirafter /usr/include/${RIVLO_CROSS_TRIPLET}")

# pkg-config: only the arm64 .pc files plus the architecture-independent ones.
set(ENV{PKG_CONFIG_LIBDIR} "/usr/lib/${RIVLO_CROSS_TRIPLET}/pkgconfig:/usr/share/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
unset(ENV{PKG_CONFIG_SYSROOT_DIR})

# Run arm64 programs (tests, test discovery) under qemu-user. The loader and libraries must come
# from the multiarch packages (-L /): the cross package's loader in /usr/aarch64-linux-gnu mixed
# with the multiarch libc hangs every program that starts a thread.
find_program(RIVLO_QEMU_AARCH64 NAMES qemu-aarch64 qemu-aarch64-static)
if(RIVLO_QEMU_AARCH64)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${RIVLO_QEMU_AARCH64} -L /)
else()
  message(WARNING "aarch64-linux-gnu.cmake: qemu-aarch64 not found (package qemu-user); "
                  "the build works but ctest cannot run the arm64 tests")
endif()

# List the Google Tests when ctest starts rather than right after each link, so that the build itself
# never runs the emulator and a build without qemu still succeeds.
if(NOT DEFINED CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE)
  set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)
endif()
