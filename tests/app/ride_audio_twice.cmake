# Rides the demo twice with --audio and requires identical files. Run with
#   cmake -DRIVLO=<rivlo> [-DEMULATOR=<emulator;args>] -DASSETS=<assets> -DOUT=<dir> -P ride_audio_twice.cmake
# (EMULATOR runs a cross-built rivlo.)
foreach(run a b)
  execute_process(COMMAND ${EMULATOR} ${RIVLO} ride --scene ${ASSETS}/scenes/ride.json --input ${ASSETS}/inputs/demo.txt
                          --seconds 21 --quiet --audio ${OUT}/ride_${run}.wav
                  RESULT_VARIABLE code)
  if(NOT code EQUAL 0)
    message(FATAL_ERROR "rivlo ride --audio failed (${code})")
  endif()
endforeach()
file(SIZE ${OUT}/ride_a.wav size)
# 1260 frames of 1/60 s (16667 µs on the world's clock) of 48 kHz stereo float, after a
# 44-byte header.
if(NOT size EQUAL 8064204)
  message(FATAL_ERROR "ride_a.wav holds ${size} bytes, expected 8064204")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUT}/ride_a.wav ${OUT}/ride_b.wav RESULT_VARIABLE same)
if(NOT same EQUAL 0)
  message(FATAL_ERROR "two rides with the same input gave different audio")
endif()
file(GLOB leftovers ${OUT}/*.part)
if(leftovers)
  message(FATAL_ERROR "temporary files left behind: ${leftovers}")
endif()
