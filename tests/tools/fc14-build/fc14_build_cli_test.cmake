# fc14-build on the command line: the song source gives the committed module, a decompiled module builds
# back to the same bytes, bad text is refused with file:line:column and writes nothing, and bad arguments
# give a one-line error and a non-zero exit. Run by CTest with TOOL, SOURCE, EXPECTED and WORK set.
execute_process(COMMAND ${TOOL} ${SOURCE} ${WORK}/built.fc14 RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "fc14-build failed (${rc}): ${err}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${WORK}/built.fc14 ${EXPECTED} RESULT_VARIABLE same)
if(NOT same EQUAL 0)
  message(FATAL_ERROR "fc14-build wrote a module that differs from ${EXPECTED}")
endif()

# Decompile the committed module, build the folder: the same bytes.
file(REMOVE_RECURSE ${WORK}/decompiled)
execute_process(COMMAND ${TOOL} --decompile ${EXPECTED} ${WORK}/decompiled RESULT_VARIABLE rc ERROR_VARIABLE err OUTPUT_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "fc14-build --decompile failed (${rc}): ${err}")
endif()
foreach(name layout.txt macros.txt patterns.txt sequence.txt samples/sample-0.wav samples/wavetable-40-saw.wav)
  if(NOT EXISTS ${WORK}/decompiled/${name})
    message(FATAL_ERROR "fc14-build --decompile wrote no ${name}")
  endif()
endforeach()
execute_process(COMMAND ${TOOL} ${WORK}/decompiled ${WORK}/rebuilt.fc14 RESULT_VARIABLE rc ERROR_VARIABLE err OUTPUT_QUIET)
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${WORK}/rebuilt.fc14 ${EXPECTED} RESULT_VARIABLE same)
if(NOT rc EQUAL 0 OR NOT same EQUAL 0)
  message(FATAL_ERROR "the decompiled song does not build back to ${EXPECTED} (${rc}): ${err}")
endif()

# Bad text: the error names file, line and column, and the output that was there stays as it was.
file(REMOVE_RECURSE ${WORK}/broken)
file(COPY ${WORK}/decompiled/ DESTINATION ${WORK}/broken)
file(APPEND ${WORK}/broken/sequence.txt "  16 | voice0-00 0 0 | voice1-03 0 0 | voice2-05 0 0 | voice3-07 0 x | 0\n")
file(WRITE ${WORK}/kept.fc14 "old")
execute_process(COMMAND ${TOOL} ${WORK}/broken ${WORK}/kept.fc14 RESULT_VARIABLE rc ERROR_VARIABLE err OUTPUT_QUIET)
file(READ ${WORK}/kept.fc14 kept)
file(GLOB leftovers ${WORK}/kept.fc14.*)
if(NOT rc EQUAL 1 OR NOT err MATCHES "^fc14-build: sequence.txt:25:68: expected a number from -128 to 127, found 'x'\n$"
   OR NOT kept STREQUAL "old" OR leftovers)
  message(FATAL_ERROR "bad text: exit ${rc}, error '${err}', output '${kept}', left over '${leftovers}'")
endif()

# --help and --version on standard output, exit 0.
execute_process(COMMAND ${TOOL} --help RESULT_VARIABLE rc OUTPUT_VARIABLE out)
if(NOT rc EQUAL 0 OR NOT out MATCHES "--decompile" OR NOT out MATCHES "Exit codes")
  message(FATAL_ERROR "fc14-build --help: exit ${rc}, '${out}'")
endif()
execute_process(COMMAND ${TOOL} --version RESULT_VARIABLE rc OUTPUT_VARIABLE out)
if(NOT rc EQUAL 0 OR NOT out MATCHES "^fc14-build ${VERSION}\n$")
  message(FATAL_ERROR "fc14-build --version: exit ${rc}, '${out}'")
endif()

# arguments (comma-separated) | exit code | start of the one-line error
set(cases
  "NONE|2|usage: fc14-build"
  "--bogus,${SOURCE},${WORK}/x.fc14|2|fc14-build: The following argument was not expected: --bogus"
  "${SOURCE},${WORK}/x.fc14,${WORK}/y.fc14|2|usage: fc14-build "
  "--decompile,${SOURCE}/layout.txt,${WORK}/out|1|fc14-build: ${SOURCE}/layout.txt: not an FC14 module: the magic is not \"FC14\""
  "--decompile,${WORK}/no-such.fc14,${WORK}/out|1|fc14-build: ${WORK}/no-such.fc14: cannot be read"
  "--decompile,${EXPECTED},${WORK}/kept.fc14/sub|1|fc14-build: "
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
