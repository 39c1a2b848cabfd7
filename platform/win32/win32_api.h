// The Windows platform's own headers (from the toolchain: mingw-w64 or the Windows SDK), included the
// same way by every file of the Win32 backend: no min/max macros, no rarely used parts of windows.h.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif

#include <windows.h>
#include <mmsystem.h>
#include <ddraw.h>
#include <dsound.h>
