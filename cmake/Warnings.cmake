# Project-wide compile options. -ffp-contract=off keeps floating-point results identical on
# x86_64 and aarch64 (g++ fuses a*b+c on aarch64 otherwise).
add_library(rivlo_options INTERFACE)
target_compile_options(rivlo_options INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast -Wcast-align
  -Woverloaded-virtual -Wimplicit-fallthrough
  -ffp-contract=off)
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
