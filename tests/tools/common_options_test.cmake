# Runs one program with the options every program shares. Called by CTest with PROGRAM (the path),
# NAME and VERSION (the project's version).
#
# arguments | exit code | what standard output must hold (a regular expression, or ANY) | standard error
set(cases
  "--version|0|${VERSION}|empty"
  "--help|0|[Uu]sage|empty"
  "--no-such-option|2|ANY|one or more lines")
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 args)
  list(GET fields 1 code)
  list(GET fields 2 expected_out)
  list(GET fields 3 expected_err)
  execute_process(COMMAND ${PROGRAM} ${args} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err
                  TIMEOUT 20)
  if(NOT rc STREQUAL code)
    message(FATAL_ERROR "${NAME} ${args}: exit ${rc}, expected ${code}\n${out}${err}")
  endif()
  if(NOT expected_out STREQUAL "ANY" AND NOT out MATCHES "${expected_out}")
    message(FATAL_ERROR "${NAME} ${args}: standard output does not hold '${expected_out}':\n${out}")
  endif()
  if(expected_err STREQUAL "empty" AND NOT err STREQUAL "")
    message(FATAL_ERROR "${NAME} ${args}: unexpected standard error:\n${err}")
  elseif(NOT expected_err STREQUAL "empty" AND err STREQUAL "")
    message(FATAL_ERROR "${NAME} ${args}: no message on standard error")
  endif()
endforeach()
