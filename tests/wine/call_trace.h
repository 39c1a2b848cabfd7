// Reads the calls a Windows program made from a Wine trace (WINEDEBUG=+pid,+relay,+ddraw,+dsound,
// +loaddll): the exported functions it called (relay "Call"/"Ret" lines whose return address lies in its
// image), the window procedure calls into its image with the DefWindowProcA calls made inside them, and
// the DirectDraw / DirectSound interface methods, whose own trace lines name them. Host-side test tool.
#pragma once

#include <cstddef>
#include <cstdint>
#include <istream>
#include <string>
#include <vector>

namespace zelvo::wine {

struct TracedCall {
  size_t line = 0;             // 1-based line of the trace where the call starts
  std::string thread;          // Wine's thread id, as printed
  std::string name;            // "Sleep", "DefWindowProcA", "window proc", "ddraw_surface1_Lock", ...
  std::vector<uint64_t> args;  // exported functions: the arguments; window procedure: hwnd, wParam, lParam
  std::string text;            // the raw argument text (exported function), the message's name (window
                               // procedure), or the method's trace message (interface method)
  std::string details;         // the trace lines of the same thread up to the program's next call
  bool returned = false;
  uint64_t result = 0;         // exported function and window procedure: the value returned
  long parentProc = -1;        // DefWindowProcA: the index of the window procedure call it was made in
};

// The interface methods of DirectDraw and DirectSound that are taken as calls (Wine's own names).
bool IsInterfaceMethod(const std::string& name);

// The calls made by the process that loaded the image named imageName (its file name, e.g. "zelvo.exe")
// of imageSize bytes, in trace order. Empty when the trace never loaded it.
std::vector<TracedCall> ReadCalls(std::istream& trace, const std::string& imageName, uint64_t imageSize);

// Low 32 bits of a traced value: what an int argument holds (relay shows stale upper halves).
inline uint32_t Low32(uint64_t value) { return static_cast<uint32_t>(value); }

// A pointer or handle as an interface method's trace prints it (%p: 16 upper-case hex digits).
std::string TracePointer(uint64_t value);

}  // namespace zelvo::wine
