// Reading a Wine trace into the program's calls: line by line, per thread, with the relay calls that are
// open (so that lines inside them belong to them) and the window procedure calls that are open (so that
// a DefWindowProcA that the procedure reached by a tail jump is still its own).
#include "tests/wine/call_trace.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <map>

namespace zelvo::wine {

namespace {

const char* const kInterfaceMethods[] = {
    "ddraw1_SetCooperativeLevel", "ddraw1_SetDisplayMode", "ddraw1_CreateSurface", "ddraw1_Release",
    "ddraw_surface1_GetAttachedSurface", "ddraw_surface1_Lock", "ddraw_surface1_Unlock", "ddraw_surface1_Flip",
    "ddraw_surface1_IsLost", "ddraw_surface1_Restore", "ddraw_surface1_Release",
    "IDirectSound8Impl_SetCooperativeLevel", "IDirectSound8Impl_CreateSoundBuffer", "IDirectSound8Impl_Release",
    "PrimaryBufferImpl_SetFormat", "IDirectSoundBufferImpl_SetCurrentPosition", "IDirectSoundBufferImpl_Play",
    "IDirectSoundBufferImpl_Stop", "IDirectSoundBufferImpl_GetCurrentPosition", "IDirectSoundBufferImpl_Lock",
    "IDirectSoundBufferImpl_Unlock", "IDirectSoundBufferImpl_Restore",
};

bool IsHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Whether a method's trace message is its first line (the object and the arguments), not a later one:
// "iface 0000...", "(0000...", or "0000... decreasing refcount".
bool IsEntryMessage(const std::string& message) {
  if (message.rfind("iface ", 0) == 0) return true;
  const size_t start = message.rfind('(', 0) == 0 ? 1 : 0;
  if (message.size() < start + 16) return false;
  for (size_t i = start; i < start + 16; ++i) {
    if (!IsHex(message[i])) return false;
  }
  return true;
}

uint64_t Hex(const std::string& text) { return std::strtoull(text.c_str(), nullptr, 16); }

// The relay's argument list "a,b "str",c" as numbers (the leading hex of each argument).
std::vector<uint64_t> Arguments(const std::string& text) {
  std::vector<uint64_t> args;
  size_t start = 0;
  bool quoted = false;
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && text[i] == '"') quoted = !quoted;
    if (i == text.size() || (text[i] == ',' && !quoted)) {
      if (i > start) args.push_back(Hex(text.substr(start, i - start)));
      start = i + 1;
    }
  }
  return args;
}

// "name=value" out of "(hwnd=...,msg=...,wp=...,lp=...)".
std::string Field(const std::string& text, const std::string& name) {
  const size_t at = text.find(name + "=");
  if (at == std::string::npos) return "";
  const size_t start = at + name.size() + 1;
  const size_t end = text.find_first_of(",)", start);
  return text.substr(start, end - start);
}

struct ThreadState {
  std::vector<long> relay;   // open relay calls: index of the program's call, or -1 for another's
  std::vector<long> procs;   // open window procedure calls: index, or -1 for another module's procedure
  long last = -1;            // the thread's latest call, which later trace lines belong to
  bool afterFlip = false;    // the latest call is a flip (whose own nested calls follow)
};

}  // namespace

bool IsInterfaceMethod(const std::string& name) {
  for (const char* method : kInterfaceMethods) {
    if (name == method) return true;
  }
  return false;
}

std::string TracePointer(uint64_t value) {
  char text[24];
  std::snprintf(text, sizeof text, "%016" PRIX64, value);
  return text;
}

std::vector<TracedCall> ReadCalls(std::istream& trace, const std::string& imageName, uint64_t imageSize) {
  std::vector<TracedCall> calls;
  std::map<std::string, ThreadState> threads;
  std::string pid;
  uint64_t base = 0;
  std::string line;
  size_t number = 0;
  const auto inImage = [&](uint64_t address) { return address >= base && address < base + imageSize; };
  while (std::getline(trace, line)) {
    ++number;
    // "pid:tid:rest"
    const size_t first = line.find(':');
    const size_t second = first == std::string::npos ? std::string::npos : line.find(':', first + 1);
    if (second == std::string::npos) continue;
    const std::string linePid = line.substr(0, first);
    const std::string tid = line.substr(first + 1, second - first - 1);
    const std::string rest = line.substr(second + 1);
    if (pid.empty()) {
      // trace:loaddll:build_module Loaded L"...\\zelvo.exe" at 0000000140000000: native
      const size_t loaded = rest.find("trace:loaddll:");
      const size_t name = rest.find("\\" + imageName + "\" at ");
      if (loaded == 0 && name != std::string::npos) {
        pid = linePid;
        base = Hex(rest.substr(name + imageName.size() + 6));
      }
      continue;
    }
    if (linePid != pid) continue;
    ThreadState& state = threads[tid];
    const auto add = [&](TracedCall call) {
      call.line = number;
      call.thread = tid;
      calls.push_back(std::move(call));
      state.last = static_cast<long>(calls.size()) - 1;
      return state.last;
    };

    if (rest.rfind("Call window proc ", 0) == 0 || rest.rfind("Ret  window proc ", 0) == 0) {
      const bool isCall = rest[0] == 'C';
      const uint64_t procedure = Hex(rest.substr(17));
      if (isCall) {
        if (!inImage(procedure)) {
          state.procs.push_back(-1);
          continue;
        }
        TracedCall call;
        call.name = "window proc";
        call.text = Field(rest, "msg");
        call.args = {Hex(Field(rest, "hwnd")), Hex(Field(rest, "wp")), Hex(Field(rest, "lp"))};
        state.procs.push_back(add(call));
        state.afterFlip = false;
      } else if (!state.procs.empty()) {
        const long index = state.procs.back();
        state.procs.pop_back();
        const size_t result = rest.find("retval=");
        if (index >= 0 && result != std::string::npos) {
          calls[static_cast<size_t>(index)].returned = true;
          calls[static_cast<size_t>(index)].result = Hex(rest.substr(result + 7));
        }
      }
      continue;
    }

    if (rest.rfind("Call ", 0) == 0 || rest.rfind("Ret  ", 0) == 0) {
      // "Call MODULE.Function(args) ret=ADDRESS" / "Ret  MODULE.Function() retval=V ret=ADDRESS"
      const bool isCall = rest[0] == 'C';
      const size_t dot = rest.find('.', 5);
      const size_t open = rest.find('(', 5);
      const size_t ret = rest.rfind(" ret=");
      if (dot == std::string::npos || open == std::string::npos || ret == std::string::npos || dot > open) continue;
      const std::string name = rest.substr(dot + 1, open - dot - 1);
      if (isCall) {
        // A window procedure's DefWindowProcA may be a tail jump: it then returns to the procedure's caller.
        const bool inOwnProcedure = !state.procs.empty() && state.procs.back() >= 0 &&
                                    (state.relay.empty() || state.relay.back() < 0 ||
                                     calls[static_cast<size_t>(state.relay.back())].line <
                                         calls[static_cast<size_t>(state.procs.back())].line);
        const bool program = inImage(Hex(rest.substr(ret + 5))) || (name == "DefWindowProcA" && inOwnProcedure);
        if (!program) {
          state.relay.push_back(-1);
          continue;
        }
        TracedCall call;
        call.name = name;
        const size_t close = rest.rfind(')', ret);
        call.text = rest.substr(open + 1, close - open - 1);
        call.args = Arguments(call.text);
        if (name == "DefWindowProcA" && inOwnProcedure) call.parentProc = state.procs.back();
        state.relay.push_back(add(call));
        state.afterFlip = false;
      } else if (!state.relay.empty()) {
        const long index = state.relay.back();
        state.relay.pop_back();
        const size_t result = rest.find("retval=");
        if (index >= 0 && result != std::string::npos) {
          calls[static_cast<size_t>(index)].returned = true;
          calls[static_cast<size_t>(index)].result = Hex(rest.substr(result + 7));
        }
      }
      continue;
    }

    // "trace:channel:function message"
    if (rest.rfind("trace:", 0) != 0) continue;
    const size_t nameStart = rest.find(':', 6);
    if (nameStart == std::string::npos) continue;
    const size_t nameEnd = rest.find(' ', nameStart + 1);
    const std::string name = rest.substr(nameStart + 1, nameEnd - nameStart - 1);
    const std::string message = nameEnd == std::string::npos ? "" : rest.substr(nameEnd + 1);
    const bool insideProgramCall = !state.relay.empty() && state.relay.back() >= 0;
    const bool insideOtherCall = !state.relay.empty() && state.relay.back() < 0;
    const bool nestedInFlip = state.afterFlip && (name == "ddraw_surface1_GetAttachedSurface" ||
                                                  name == "ddraw_surface1_AddRef" || name == "ddraw_surface1_Release");
    if (!insideProgramCall && !insideOtherCall && !nestedInFlip && IsInterfaceMethod(name) && IsEntryMessage(message)) {
      TracedCall call;
      call.name = name;
      call.text = message;
      add(call);
      state.afterFlip = name == "ddraw_surface1_Flip";
      continue;
    }
    if (insideProgramCall) {
      calls[static_cast<size_t>(state.relay.back())].details += rest + "\n";
    } else if (state.last >= 0 && !insideOtherCall) {
      calls[static_cast<size_t>(state.last)].details += rest + "\n";
    }
  }
  return calls;
}

}  // namespace zelvo::wine
