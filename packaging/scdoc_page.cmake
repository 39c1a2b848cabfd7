# Turns one manual page from scdoc into roff: the project's version goes into the page's footer, then
# scdoc writes the page. Run by the build with SCDOC, SOURCE, OUTPUT and VERSION set.
get_filename_component(_name ${OUTPUT} NAME)
set(PROJECT_VERSION ${VERSION})
configure_file(${SOURCE} ${OUTPUT}.scd @ONLY)
execute_process(COMMAND ${SCDOC} INPUT_FILE ${OUTPUT}.scd OUTPUT_FILE ${OUTPUT} RESULT_VARIABLE rc
                ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  file(REMOVE ${OUTPUT})
  message(FATAL_ERROR "scdoc failed on ${SOURCE}: ${err}")
endif()
