# The command line every program shares: --help and --version answer with exit 0, an unknown option is
# a usage error (exit 2); and each manual page names every option that --help lists. One test each per
# program.
set(_pages zelvo=zelvo.6 fcplay=fcplay.1 zelvo-frames=zelvo-frames.1 fc14-build=fc14-build.1)
foreach(entry ${_pages})
  string(REPLACE "=" ";" entry ${entry})
  list(GET entry 0 program)
  list(GET entry 1 page)
  if(TARGET ${program})
    add_test(NAME cli_${program}_manual
             COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${program}> -DNAME=${program}
                     -DPAGE=${PROJECT_SOURCE_DIR}/packaging/man/${page}.scd
                     -P ${CMAKE_CURRENT_SOURCE_DIR}/manual_lists_options_test.cmake)
    set_tests_properties(cli_${program}_manual PROPERTIES LABELS tool TIMEOUT 60
                         ENVIRONMENT "SDL_VIDEODRIVER=none-such;SDL_AUDIODRIVER=dummy;DISPLAY=")
    add_test(NAME cli_${program}
             COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${program}> -DNAME=${program}
                     -DVERSION=${PROJECT_VERSION} -P ${CMAKE_CURRENT_SOURCE_DIR}/common_options_test.cmake)
    # No display: were the intro to start after all, it would end at once on the failed display set-up.
    set_tests_properties(cli_${program} PROPERTIES LABELS tool TIMEOUT 60
                         ENVIRONMENT "SDL_VIDEODRIVER=none-such;SDL_AUDIODRIVER=dummy;DISPLAY=")
  endif()
endforeach()
