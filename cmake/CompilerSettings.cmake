# Warnings, sanitizers and the helper that every folder uses to declare a library.

if(MSVC)
  set(ZELVO_WARNINGS /W4 /permissive-)
  if(ZELVO_WERROR)
    list(APPEND ZELVO_WARNINGS /WX)
  endif()
else()
  set(ZELVO_WARNINGS -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion
      -Wnon-virtual-dtor -Wold-style-cast -Wcast-align -Wnull-dereference -Wdouble-promotion
      -Wimplicit-fallthrough)
  if(ZELVO_WERROR)
    list(APPEND ZELVO_WARNINGS -Werror)
  endif()
endif()

if(ZELVO_SANITIZE)
  # Instrumented code defeats GCC's null-pointer tracking: it reports "potential null pointer
  # dereference" inside the standard library's inlined string and vector code (CLI11's splitting, a test's
  # push_back), false alarms that -Werror would make fatal. The release build keeps the warning.
  list(REMOVE_ITEM ZELVO_WARNINGS -Wnull-dereference)
  string(REPLACE "," ";" _zelvo_sanitizers "${ZELVO_SANITIZE}")
  set(_zelvo_flags "-fsanitize=${ZELVO_SANITIZE}" -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_compile_options(${_zelvo_flags})
  add_link_options(${_zelvo_flags})
endif()

# Coverage instrumentation for the fuzzer in every library it links.
if(ZELVO_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

# zelvo_library(NAME SOURCES... [LIBS ...]): a static library of one folder, warnings on,
# the project root on the include path so that headers are named as "audio/paula_voice.h".
function(zelvo_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${ZELVO_WARNINGS})
  if(ARG_LIBS)
    target_link_libraries(${name} PUBLIC ${ARG_LIBS})
  endif()
endfunction()

# zelvo_executable(NAME SOURCES... [LIBS ...])
function(zelvo_executable name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${ZELVO_WARNINGS})
  if(ARG_LIBS)
    target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  endif()
endfunction()
