# Cross-builds the native Windows intro on Linux with Debian's mingw-w64 (x86_64, posix thread model).
# Used by the `windows` preset: cmake --preset windows && cmake --build --preset windows
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(_zelvo_triple x86_64-w64-mingw32)
# Prefer the posix-thread compilers; the win32-thread ones build the same program.
find_program(CMAKE_C_COMPILER NAMES ${_zelvo_triple}-gcc-posix ${_zelvo_triple}-gcc REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES ${_zelvo_triple}-g++-posix ${_zelvo_triple}-g++ REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${_zelvo_triple}-windres)
find_program(CMAKE_DLLTOOL NAMES ${_zelvo_triple}-dlltool)

# Libraries and headers come from the target's sysroot only; programs (cmake helpers) from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${_zelvo_triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
