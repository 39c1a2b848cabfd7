// The system calls of tools/common/system_calls.h for Windows (mingw-w64): POSIX names the C runtime
// lacks or names otherwise, and files opened in binary mode (no newline translation in sound files).
#pragma once

#include <fcntl.h>
#include <direct.h>
#include <io.h>
#include <sys/stat.h>
#include <unistd.h>
#include "platform/win32/win32_api.h"

#include <cerrno>
#include <csignal>
#include <cstdio>

// The descriptors these tools open hold bytes; a child process never needs them.
#ifndef O_CLOEXEC
#define O_CLOEXEC (_O_BINARY | _O_NOINHERIT)
#endif

// The C runtime's flush of a descriptor to disk.
inline int fsync(int fd) { return ::_commit(fd); }

// Files have no POSIX permission bits here: everyone who may read the folder reads the file.
inline int fchmod(int, unsigned) { return 0; }

namespace zelvo::tools {

inline constexpr const char* kFolderSeparators = "/\\";

inline int MakeFolder(const char* path) { return ::_mkdir(path); }

// rename() of the C runtime fails when the target exists; MoveFileEx replaces it.
inline int RenameOver(const char* from, const char* to) {
  if (::MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return 0;
  errno = ::GetLastError() == ERROR_PATH_NOT_FOUND || ::GetLastError() == ERROR_FILE_NOT_FOUND ? ENOENT : EACCES;
  return -1;
}

// Ctrl-C and SIGTERM (Windows has no SIGHUP).
inline void CatchStopSignals(void (*handler)(int)) {
  std::signal(SIGINT, handler);
  std::signal(SIGTERM, handler);
}

// Standard output in binary mode: a WAV stream on it must not have its bytes 0x0A turned into 0x0D 0x0A.
inline void BinaryStandardOutput() { ::_setmode(1, _O_BINARY); }

}  // namespace zelvo::tools
