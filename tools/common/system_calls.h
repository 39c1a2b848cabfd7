// The few system calls fcplay and fc14-build make beyond standard C++, under one set of names: POSIX
// here, the C runtime and the system of Windows in win32/system_calls.h for the mingw-w64 build.
#pragma once

#ifdef _WIN32
#include "tools/common/win32/system_calls.h"
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>

namespace zelvo::tools {

// What separates folders in a path.
inline constexpr const char* kFolderSeparators = "/";

// Makes one folder, readable by anyone; 0 or -1 with errno set.
inline int MakeFolder(const char* path) { return ::mkdir(path, 0755); }

// Renames from over to, replacing a file that is there; 0 or -1 with errno set.
inline int RenameOver(const char* from, const char* to) { return ::rename(from, to); }

// Sends Ctrl-C, SIGTERM and SIGHUP to handler (which must only set a flag).
inline void CatchStopSignals(void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
}

// Standard output carries bytes as they are (it always does here).
inline void BinaryStandardOutput() {}

}  // namespace zelvo::tools
#endif
