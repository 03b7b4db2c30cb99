# One layering probe: a source file that includes one header, built as a
# file of a library that may see the header (the control) and of one that
# may not (the probe). The control must build, so that the probe's failure
# is the include's and not a header gone or renamed; the probe must fail
# for that include.
#   cmake -DBUILD=<build folder> -DPROBE=<target> -DSOURCE=<file> -P RunProbe.cmake

file(STRINGS ${SOURCE} include REGEX "^#include \"" LIMIT_COUNT 1)
string(REGEX REPLACE "^#include \"([^\"]+)\".*" "\\1" header "${include}")

execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD} --target ${PROBE}Control
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "The control does not build, so the probe proves nothing:\n${output}")
endif()

execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD} --target ${PROBE}
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
string(REGEX REPLACE "([.+*?^$()\\[\\]])" "\\\\\\1" quoted "${header}")
# As gcc and as clang say it.
if(result EQUAL 0 OR NOT output MATCHES "${quoted}: No such file or directory|'${quoted}' file not found")
  message(FATAL_ERROR "${PROBE}: ${header} is not refused:\n${output}")
endif()
message(STATUS "${PROBE}: ${header} refused, as the control sees it")
