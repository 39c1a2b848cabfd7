# fc14-build on the command line: the song source gives the committed module, and bad arguments give a
# one-line error and a non-zero exit. Run by CTest with TOOL, SOURCE, EXPECTED and WORK set.
execute_process(COMMAND ${TOOL} ${SOURCE} ${WORK}/built.fc14 RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "fc14-build failed (${rc}): ${err}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${WORK}/built.fc14 ${EXPECTED} RESULT_VARIABLE same)
if(NOT same EQUAL 0)
  message(FATAL_ERROR "fc14-build wrote a module that differs from ${EXPECTED}")
endif()

# arguments (comma-separated) | exit code | start of the one-line error
set(cases
  "NONE|2|usage: fc14-build"
  "${WORK}/no-such-folder,${WORK}/x.fc14|1|fc14-build: ${WORK}/no-such-folder/layout.txt: cannot be read"
  "${SOURCE},${WORK}/no-such-folder/x.fc14|1|fc14-build: cannot write")
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" parts "${case}")
  list(GET parts 0 args)
  list(GET parts 1 code)
  list(GET parts 2 expected)
  string(REPLACE "," ";" args "${args}")
  if(args STREQUAL "NONE")
    set(args "")
  endif()
  execute_process(COMMAND ${TOOL} ${args} RESULT_VARIABLE rc ERROR_VARIABLE err OUTPUT_QUIET)
  string(STRIP "${err}" err)
  string(FIND "${err}" "\n" newline)
  string(FIND "${err}" "${expected}" at)
  if(NOT rc EQUAL code OR NOT at EQUAL 0 OR NOT newline EQUAL -1)
    message(FATAL_ERROR "fc14-build ${args}: exit ${rc}, error '${err}'; expected exit ${code} and '${expected}...'")
  endif()
endforeach()
