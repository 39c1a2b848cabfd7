# Packs the Windows release zip (cmake -P, from release/win32/CMakeLists.txt): the programs and README.txt
# in a fixed order, each dated at the last commit's time (SOURCE_DATE_EPOCH when set), so that the same
# sources give the same zip.
#   -DZIP=out.zip -DSTAGE=dir -DREADME=README.txt -DVERSION=x.y -DSOURCE_DIR=src -DPROGRAMS=a.exe;b.exe
cmake_minimum_required(VERSION 3.25)
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(_epoch $ENV{SOURCE_DATE_EPOCH})
else()
  execute_process(COMMAND git -C ${SOURCE_DIR} log -1 --format=%ct
                  OUTPUT_VARIABLE _epoch OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE _git ERROR_QUIET)
  if(NOT _git EQUAL 0 OR NOT _epoch MATCHES "^[0-9]+$")
    set(_epoch 1767225600)   # 2026-01-01, for a tree without its history
  endif()
endif()
# The date as text in UTC, for CMake's archiver.
set(ENV{SOURCE_DATE_EPOCH} ${_epoch})
string(TIMESTAMP _date "%Y-%m-%d %H:%M:%S" UTC)

file(REMOVE_RECURSE ${STAGE})
file(MAKE_DIRECTORY ${STAGE})
set(_names)
foreach(program ${PROGRAMS})
  get_filename_component(_name ${program} NAME)
  file(COPY_FILE ${program} ${STAGE}/${_name})
  list(APPEND _names ${_name})
endforeach()
# The README in Windows' line endings, with the version.
file(READ ${README} _text)
string(REPLACE "@VERSION@" "${VERSION}" _text "${_text}")
string(REPLACE "\n" "\r\n" _text "${_text}")
file(WRITE ${STAGE}/README.txt "${_text}")
list(APPEND _names README.txt)
foreach(name ${_names})
  file(CHMOD ${STAGE}/${name} PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
endforeach()
# The zip carries access times too: every time of every file is the one date.
execute_process(COMMAND touch -d @${_epoch} -- ${_names} WORKING_DIRECTORY ${STAGE} RESULT_VARIABLE _touched)
if(NOT _touched EQUAL 0)
  message(FATAL_ERROR "cannot date the files in ${STAGE}")
endif()

file(REMOVE ${ZIP})
# Info-ZIP's zip with -X stores no extra fields (which would carry the files' owner and creation times);
# its DOS dates are local time, so the clock is UTC. Without zip, CMake's own archiver (not reproducible).
find_program(_zip_tool zip)
if(_zip_tool)
  set(_pack ${CMAKE_COMMAND} -E env TZ=UTC ${_zip_tool} -X -D -q ${ZIP} -- ${_names})
else()
  set(_pack ${CMAKE_COMMAND} -E tar cf ${ZIP} --format=zip "--mtime=${_date} UTC" -- ${_names})
endif()
execute_process(COMMAND ${_pack} WORKING_DIRECTORY ${STAGE} RESULT_VARIABLE _result)
if(NOT _result EQUAL 0)
  message(FATAL_ERROR "cannot write ${ZIP}")
endif()
