# cmake -DHOST=tvdlhost -DLIBRARY=libtvfind.so -DTRANSCRIPT=file -P RunTranscript.cmake
# Runs the transcript's commands through the host and compares what it prints with the
# transcript's "=> " lines, in order.
file(STRINGS ${TRANSCRIPT} lines)
set(expected "")
foreach(line IN LISTS lines)
  if(line MATCHES "^=> ?(.*)$")
    string(APPEND expected "${CMAKE_MATCH_1}\n")
  endif()
endforeach()
execute_process(COMMAND ${HOST} ${LIBRARY} ${TRANSCRIPT}
                OUTPUT_VARIABLE actual ERROR_VARIABLE errors RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "tvdlhost failed (${rc}): ${errors}\n--- printed so far:\n${actual}")
endif()
if(NOT actual STREQUAL expected)
  message(FATAL_ERROR "--- expected:\n${expected}--- printed:\n${actual}")
endif()
