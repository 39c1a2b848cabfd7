# Runs zelvo-frames as a user would: exit codes, the files written and their sizes.
# Called by CTest with -DTOOL=<zelvo-frames> -DWORK=<scratch directory>.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

function(run expected_rc)
  execute_process(COMMAND ${TOOL} ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL expected_rc)
    message(FATAL_ERROR "zelvo-frames ${ARGN}: exit ${rc}, expected ${expected_rc}\n${out}${err}")
  endif()
  if(expected_rc EQUAL 2 AND NOT err MATCHES "^zelvo-frames: [^\n]+\n$")
    message(FATAL_ERROR "zelvo-frames ${ARGN}: expected one error line, got '${err}'")
  endif()
endfunction()

function(expect_size file size)
  if(NOT EXISTS ${file})
    message(FATAL_ERROR "${file} was not written")
  endif()
  file(SIZE ${file} actual)
  if(NOT actual EQUAL size)
    message(FATAL_ERROR "${file}: ${actual} bytes, expected ${size}")
  endif()
endfunction()

function(expect_missing file)
  if(EXISTS ${file})
    message(FATAL_ERROR "${file} should not have been written")
  endif()
endfunction()

# Bad arguments: one line on stderr, exit 2.
run(2)
run(2 --out ${WORK}/bad --format bmp)
run(2 --out ${WORK}/bad --frames 2 --only 3)
run(2 --frames 2)
expect_missing(${WORK}/bad)
run(0 --help)

# Exports work alone.
run(0 --export-picture ${WORK}/picture.rix --export-pages ${WORK}/pages.txt)
expect_size(${WORK}/picture.rix 12810)
file(READ ${WORK}/picture.rix magic LIMIT 4 HEX)
if(NOT magic STREQUAL "52495833")   # "RIX3"
  message(FATAL_ERROR "exported picture starts with '${magic}'")
endif()
expect_size(${WORK}/pages.txt 1323)   # 63 lines of 20 characters and a newline
file(STRINGS ${WORK}/pages.txt lines)
list(GET lines 56 line)               # page 7 starts at line 54; its row 2
if(NOT line STREQUAL "* FUTURE COMPOSER * ")
  message(FATAL_ERROR "page 7 row 2 reads '${line}'")
endif()

# The icon: a PNG of the asked size (the width and height stand in the IHDR chunk at bytes 16-23).
run(0 --export-icon ${WORK}/icon.png --icon-size 48)
file(READ ${WORK}/icon.png header LIMIT 26 HEX)
if(NOT header STREQUAL "89504e470d0a1a0a0000000d4948445200000030000000300806")   # 48 x 48, 8-bit RGBA
  message(FATAL_ERROR "icon.png is not a 48 x 48 RGBA PNG: ${header}")
endif()
run(2 --export-icon ${WORK}/bad-icon.png --icon-size 50)
expect_missing(${WORK}/bad-icon.png)

# Raw frames: only the listed ones, each a frame buffer and a screen.
run(0 --out ${WORK}/raw --frames 342 --only 342,1,332 --format raw --ms-per-frame 20)
foreach(n 00001 00332 00342)
  expect_size(${WORK}/raw/fb-${n}.raw 120000)
  expect_size(${WORK}/raw/screen-${n}.raw 960000)
endforeach()
expect_missing(${WORK}/raw/fb-00002.raw)
file(GLOB written ${WORK}/raw/*)
list(LENGTH written count)
if(NOT count EQUAL 6)
  message(FATAL_ERROR "expected 6 raw files, found ${count}")
endif()
# Lines 0-63 of the screen stay 0; line 64 onwards is the picture.
file(READ ${WORK}/raw/screen-00001.raw top LIMIT 102400 HEX)
string(REGEX MATCH "[1-9a-f]" nonzero "${top}")
if(nonzero)
  message(FATAL_ERROR "screen lines 0-63 are not black")
endif()
file(READ ${WORK}/raw/screen-00001.raw bottom OFFSET 857600 HEX)   # lines 536-599
string(REGEX MATCH "[1-9a-f]" nonzero "${bottom}")
if(nonzero)
  message(FATAL_ERROR "screen lines 536-599 are not black")
endif()
file(READ ${WORK}/raw/screen-00001.raw band OFFSET 102400 LIMIT 1600 HEX)   # line 64
if(NOT band MATCHES "^(8e02)+$")   # colour 0 of the upper band, 0x028E little-endian
  message(FATAL_ERROR "screen line 64 is not the upper band: ${band}")
endif()

# PNG frames, numbered from 1.
run(0 --out ${WORK}/png --frames 2)
foreach(n 00001 00002)
  file(READ ${WORK}/png/frame-${n}.png signature LIMIT 8 HEX)
  if(NOT signature STREQUAL "89504e470d0a1a0a")
    message(FATAL_ERROR "frame-${n}.png is not a PNG")
  endif()
endforeach()

# A directory that cannot be made: a clear error, exit 1.
file(WRITE ${WORK}/plain-file "")
run(1 --out ${WORK}/plain-file/sub)
run(1 --export-picture ${WORK}/plain-file/picture.rix)
run(1 --export-icon ${WORK}/plain-file/icon.png)
