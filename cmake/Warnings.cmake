# Project-wide compile options. -ffp-contract=off keeps floating-point results identical on
# x86_64 and aarch64 (g++ fuses a*b+c on aarch64 otherwise).
add_library(rivlo_options INTERFACE)
target_compile_options(rivlo_options INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast -Wcast-align
  -Woverloaded-virtual -Wimplicit-fallthrough
  -ffp-contract=off)
# g++ 12 at -O3 reports -Wrestrict inside libstdc++'s std::string concatenation, where nothing
# overlaps (a known false positive, fixed in g++ 13); it would bury real warnings in every
# Release build.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  target_compile_options(rivlo_options INTERFACE -Wno-restrict)
endif()
if(RIVLO_WERROR)
  target_compile_options(rivlo_options INTERFACE -Werror)
endif()
# Fuzzing (clang only): every library is instrumented for libFuzzer, the harnesses under
# tests/fuzz link its driver; address and undefined-behaviour checks stop at the first fault.
if(RIVLO_FUZZ)
  target_compile_options(rivlo_options INTERFACE -fsanitize=fuzzer-no-link,address,undefined
    -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(rivlo_options INTERFACE -fsanitize=address,undefined)
endif()
if(RIVLO_SANITIZE)
  target_compile_options(rivlo_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(rivlo_options INTERFACE -fsanitize=address,undefined)
endif()
