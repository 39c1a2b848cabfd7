# Run by CPack on the staged files before it packs them: Debian keeps manual pages gzip-compressed
# (without a time stamp, so the package is the same from build to build).
# The staged tree may hold one more level (the packed components) before usr/.
file(GLOB_RECURSE _pages ${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*.[0-9])
list(FILTER _pages INCLUDE REGEX "/share/man/man[0-9]/[^/]+\\.[0-9]$")
message(STATUS "compressing ${CPACK_TEMPORARY_INSTALL_DIRECTORY}: ${_pages}")
foreach(page ${_pages})
  execute_process(COMMAND gzip -9nf ${page} RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "cannot compress ${page}")
  endif()
endforeach()
