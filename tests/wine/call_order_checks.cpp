// The call order of zelvo.exe under Wine: the main thread's calls walked step by step against the
// program's start-up, frames, quit and shutdown; the stream thread's calls; the window procedure's calls.
#include "tests/wine/call_order_checks.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>

namespace zelvo::wine {

namespace {

// kAny is a wildcard in an Args list. It is tested before any truncation, so a wanted value of all
// ones always means "anything".
constexpr uint64_t kAny = UINT64_MAX;

// The main thread's calls that the walk looks at (window procedure calls are checked on their own, the
// play cursor reads and the refresh-rate query are not part of the order).
const char* const kWalked[] = {
    "GetStockObject", "RegisterClassExA", "GetSystemMetrics", "CreateWindowExA", "ShowWindow", "SetFocus",
    "DirectDrawCreate", "ddraw1_SetCooperativeLevel", "ddraw1_SetDisplayMode", "ddraw1_CreateSurface",
    "ddraw_surface1_GetAttachedSurface", "ShowCursor", "GetForegroundWindow", "DirectSoundCreate",
    "IDirectSound8Impl_SetCooperativeLevel", "IDirectSound8Impl_CreateSoundBuffer", "PrimaryBufferImpl_SetFormat",
    "CreateEventA", "CreateThread", "SetThreadPriority", "timeSetEvent", "IDirectSoundBufferImpl_Lock",
    "IDirectSoundBufferImpl_Unlock", "IDirectSoundBufferImpl_SetCurrentPosition", "ResumeThread", "timeBeginPeriod",
    "IDirectSoundBufferImpl_Play", "Sleep", "ddraw_surface1_Lock", "ddraw_surface1_Unlock", "ddraw_surface1_Flip",
    "ddraw_surface1_IsLost", "ddraw_surface1_Restore", "PostQuitMessage", "DestroyWindow", "MessageBoxA",
    "IDirectSoundBufferImpl_Stop", "timeEndPeriod", "WaitForSingleObject", "timeKillEvent", "CloseHandle",
    "IDirectSound8Impl_Release", "ddraw_surface1_Release", "ddraw1_Release", "ExitProcess",
};

// The stream format as DirectSound's trace prints it.
const char kFormat[] = "(formattag=0x0001,chans=2,samplerate=44100,bytespersec=176400,blockalign=4,bitspersamp=16,cbSize=0)";

// Only the calls named in kWalked enter the main-thread walk. This is a linear search over that
// list.
bool Walked(const std::string& name) {
  for (const char* walked : kWalked) {
    if (name == walked) return true;
  }
  return false;
}

// Has is a plain substring test on trace text.
bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Show gives a call's form in failure messages: its name, the first 120 characters of its trace
// text, and its line in the trace.
std::string Show(const TracedCall& call) {
  return call.name + "(" + call.text.substr(0, 120) + ") at line " + std::to_string(call.line);
}

// The arguments of an exported function, compared as 32-bit values; kAny matches anything.
bool Args(const TracedCall& call, std::initializer_list<uint64_t> want) {
  // A different argument count fails outright. Otherwise each wanted value other than kAny must
  // equal the traced value in its low 32 bits, so two values that differ only above bit 31 still
  // match.
  if (call.args.size() != want.size()) return false;
  size_t i = 0;
  for (const uint64_t value : want) {
    if (value != kAny && Low32(call.args[i]) != Low32(value)) return false;
    ++i;
  }
  return true;
}

// The first hex value of an interface method's message: the object it was called on.
uint64_t Object(const TracedCall& call) {
  // rfind(..., 0) == 0 is a starts-with test. When the text begins with "iface ", the search
  // starts past those 6 characters, because 'f', 'a', 'c' and 'e' are hex digits themselves.
  // strtoull in base 16 then reads up to the first non-hex character; a text with no hex digit
  // gives 0.
  const size_t start = call.text.find_first_of("0123456789ABCDEFabcdef", call.text.rfind("iface ", 0) == 0 ? 6 : 0);
  return start == std::string::npos ? 0 : std::strtoull(call.text.c_str() + start, nullptr, 16);
}

// Walks the main thread's calls one by one; the first call that is not the one wanted ends the walk.
class Walk {
 public:
  // Walk holds a cursor into the main-thread calls and the first failure. Once a failure is set,
  // Take and Peek return nullptr, so every later step does nothing and the first mismatch stays
  // the one reported.
  explicit Walk(std::vector<const TracedCall*> calls) : calls_(std::move(calls)) {}

  // When matches is null, only the name is compared. On a match the cursor advances and the call
  // is returned. Otherwise the reason ("want ...; found ..." or "the trace ends") is stored and
  // nullptr is returned; callers then read the values they need from it as 0.
  const TracedCall* Take(const char* name, const std::function<bool(const TracedCall&)>& matches,
                         const std::string& want) {
    if (!failure_.empty()) return nullptr;
    if (at_ >= calls_.size()) {
      failure_ = "want " + want + "; the trace ends";
      return nullptr;
    }
    const TracedCall& call = *calls_[at_];
    if (call.name != name || (matches && !matches(call))) {
      failure_ = "want " + want + "; found " + Show(call);
      return nullptr;
    }
    ++at_;
    return &call;
  }
  // Peek returns nullptr both at the end of the trace and after a failure, and either one ends the
  // frame loop.
  const TracedCall* Peek() const { return failure_.empty() && at_ < calls_.size() ? calls_[at_] : nullptr; }
  // Skip advances without any check. It is only used right after Peek has returned a call.
  void Skip() { ++at_; }
  const std::string& Failure() const { return failure_; }
  // Fail keeps only the first failure, so a check after a failed step cannot hide the step's own
  // reason.
  void Fail(const std::string& failure) {
    if (failure_.empty()) failure_ = failure;
  }

 private:
  std::vector<const TracedCall*> calls_;
  // at_ is the index of the next call that Take or Peek will look at.
  size_t at_ = 0;
  std::string failure_;
};

// The main thread's walked calls, without the pauses that pace flips (a Sleep right after a flip).
std::vector<const TracedCall*> MainCalls(const std::vector<TracedCall>& calls, const std::string& thread) {
  // The main thread's calls are kept in trace order as pointers into calls, so calls must outlive
  // the Walk.
  std::vector<const TracedCall*> main;
  for (const TracedCall& call : calls) {
    if (call.thread != thread || !Walked(call.name)) continue;
    // Only a Sleep whose previous kept call is a Flip is dropped. Sleep(500) after Play, Sleep(10)
    // after the sound release and Sleep(100) after the DirectDraw release stay for their own
    // steps. A Sleep after anything else stays too, and the frame loop skips it as the pause after
    // a dropped frame.
    if (call.name == "Sleep" && !main.empty() && main.back()->name == "ddraw_surface1_Flip") continue;
    main.push_back(&call);
  }
  return main;
}

}  // namespace

// The result is one check per group of main-thread steps, in walk order, then one "stream-thread"
// and one "window-procedure" check. An exception is a trace with no CreateWindowExA, which yields
// a single "trace" check.
std::vector<CallCheck> CheckCallOrder(const std::vector<TracedCall>& calls, int exitCode) {
  std::vector<CallCheck> checks;
  std::string mainThread;
  // The main thread is taken to be the thread of the first CreateWindowExA.
  for (const TracedCall& call : calls) {
    if (call.name == "CreateWindowExA") {
      mainThread = call.thread;
      break;
    }
  }
  if (mainThread.empty()) {
    checks.push_back({false, "trace", std::to_string(calls.size()) + " calls of zelvo.exe traced, no CreateWindowExA"});
    return checks;
  }

  Walk walk(MainCalls(calls, mainThread));
  // Each group of steps is one check; after the first failure the later groups are not reached.
  const auto group = [&](const char* name, const std::string& passed) {
    const bool ok = walk.Failure().empty();
    const bool first = ok || checks.empty() || checks.back().ok;
    checks.push_back({ok, name, ok ? passed : (first ? walk.Failure() : "not reached")});
  };

  // The window: class, size of the desktop, the popup window shown and focused, all before the display.
  walk.Take("GetStockObject", [](const TracedCall& c) { return Args(c, {4}); }, "GetStockObject(BLACK_BRUSH)");
  walk.Take("RegisterClassExA", nullptr, "RegisterClassExA");
  const TracedCall* cx = walk.Take("GetSystemMetrics", [](const TracedCall& c) { return Args(c, {0}); }, "GetSystemMetrics(SM_CXSCREEN)");
  const TracedCall* cy = walk.Take("GetSystemMetrics", [](const TracedCall& c) { return Args(c, {1}); }, "GetSystemMetrics(SM_CYSCREEN)");
  // A failed step leaves its pointer null, so width and height read 0 and the later
  // CreateWindowExA match fails as well.
  const uint64_t width = cx != nullptr ? cx->result : 0;
  const uint64_t height = cy != nullptr ? cy->result : 0;
  const TracedCall* created = walk.Take(
      "CreateWindowExA",
      [&](const TracedCall& c) {
        // The arguments are ex-style 8, class, title, style 0x80000000, x 0, y 0, the desktop
        // size, no parent, no menu, any instance and a null parameter. The first and last
        // "\"Zelvo!\"" differ only when the quoted name appears at least twice (class and title).
        // If it is absent, both searches give npos and the check fails.
        return Args(c, {8, kAny, kAny, 0x80000000u, 0, 0, width, height, 0, 0, kAny, 0}) &&
               c.text.find("\"Zelvo!\"") != c.text.rfind("\"Zelvo!\"");
      },
      "CreateWindowExA(WS_EX_TOPMOST, \"Zelvo!\", \"Zelvo!\", WS_POPUP, 0, 0, desktop width and height)");
  // The window handle from the result ties ShowWindow, SetFocus and DirectDraw's cooperative level
  // to this window.
  const uint64_t window = created != nullptr ? created->result : 0;
  walk.Take("ShowWindow", [&](const TracedCall& c) { return Args(c, {window, 1}); }, "ShowWindow(window, SW_SHOWNORMAL)");
  walk.Take("SetFocus", [&](const TracedCall& c) { return Args(c, {window}); }, "SetFocus(window)");
  group("window-first", "class registered, window " + TracePointer(window) + " made " + std::to_string(Low32(width)) + " x " +
                            std::to_string(Low32(height)) + ", shown and focused before the display");

  // The display: exclusive full screen for the window, 800 x 600 x 16, the flipping primary with one back buffer.
  walk.Take("DirectDrawCreate", [](const TracedCall& c) { return Args(c, {0, kAny, 0}); }, "DirectDrawCreate(null, ..., null)");
  // DirectDraw methods are matched on their trace message, not on exported arguments. Here the
  // message must name the window and flags 0x11.
  walk.Take("ddraw1_SetCooperativeLevel",
            [&](const TracedCall& c) { return Has(c.text, std::string("window ").append(TracePointer(window)).append(", flags 0x11.")); },
            "SetCooperativeLevel(window, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN)");
  walk.Take("ddraw1_SetDisplayMode", [](const TracedCall& c) { return Has(c.text, "width 800, height 600, bpp 16."); },
            "SetDisplayMode(800, 600, 16)");
  walk.Take("ddraw1_CreateSurface",
            [](const TracedCall& c) {
              size_t members = 0;
              // The details list one "- DDSD_" line per descriptor field that is set. Exactly two
              // lines, caps and back-buffer count, means nothing else is set.
              for (size_t at = c.details.find("- DDSD_"); at != std::string::npos; at = c.details.find("- DDSD_", at + 1)) ++members;
              return members == 2 &&
                     Has(c.details, "DDSD_CAPS : DDSCAPS_COMPLEX DDSCAPS_FLIP DDSCAPS_PRIMARYSURFACE DDSCAPS_VIDEOMEMORY \n") &&
                     Has(c.details, "DDSD_BACKBUFFERCOUNT : 1\n");
            },
            "CreateSurface(caps 0x4218 and 1 back buffer, nothing else set)");
  const TracedCall* attached = walk.Take(
      "ddraw_surface1_GetAttachedSurface", [](const TracedCall& c) { return Has(c.details, "looking for caps 0x4, 0, 0, 0."); },
      "GetAttachedSurface(DDSCAPS_BACKBUFFER) on the primary");
  // The primary is the object GetAttachedSurface was called on. Flip and the final Release must be
  // on it.
  const uint64_t primary = attached != nullptr ? Object(*attached) : 0;
  group("display-set-up", "DirectDrawCreate, exclusive full screen for the window, 800x600x16, primary " +
                              TracePointer(primary) + " with caps 0x4218 and one back buffer, the back buffer attached");

  walk.Take("ShowCursor", [](const TracedCall& c) { return Args(c, {0}); }, "ShowCursor(FALSE)");
  group("pointer-hidden", "ShowCursor(FALSE) after the display's set-up, before the sound's");

  // The sound, tied to the window in front at that moment.
  const TracedCall* front = walk.Take("GetForegroundWindow", nullptr, "GetForegroundWindow");
  // The handle GetForegroundWindow returned must be the one given to DirectSound's
  // SetCooperativeLevel, not the created window.
  const uint64_t foreground = front != nullptr ? front->result : 0;
  walk.Take("DirectSoundCreate", [](const TracedCall& c) { return Args(c, {0, kAny, 0}); }, "DirectSoundCreate(null, ..., null)");
  const TracedCall* level = walk.Take(
      "IDirectSound8Impl_SetCooperativeLevel",
      [&](const TracedCall& c) { return Has(c.text, std::string(",").append(TracePointer(foreground)).append(",DSSCL_EXCLUSIVE)")); },
      "SetCooperativeLevel(the foreground window, DSSCL_EXCLUSIVE)");
  // The device is the object of SetCooperativeLevel. The shutdown's Release must be on that same
  // object.
  const uint64_t device = level != nullptr ? Object(*level) : 0;
  // Two CreateSoundBuffer calls are taken in this order: first the primary buffer (flags 0x1),
  // then the 70560-byte stream buffer.
  walk.Take("IDirectSound8Impl_CreateSoundBuffer", [](const TracedCall& c) { return Has(c.details, "(flags=0x00000001:"); },
            "CreateSoundBuffer(the primary buffer)");
  walk.Take("IDirectSound8Impl_CreateSoundBuffer",
            [](const TracedCall& c) {
              return Has(c.details, "(flags=0x00018000:") && Has(c.details, "(bufferbytes=70560)") && Has(c.details, kFormat);
            },
            "CreateSoundBuffer(GETCURRENTPOSITION2 | GLOBALFOCUS, 70560 bytes, 44100 Hz 16-bit stereo PCM)");
  walk.Take("PrimaryBufferImpl_SetFormat", [](const TracedCall& c) { return Has(c.details, kFormat); },
            "SetFormat(the stream format) on the primary buffer");
  group("sound-tied-to-foreground", "GetForegroundWindow gave " + TracePointer(foreground) +
                                        ", then DirectSoundCreate, SetCooperativeLevel with it, the two buffers, the format");

  // The stream's timing: the wake, the held-back time-critical thread, the 40 ms pulsing timer.
  const TracedCall* event = walk.Take("CreateEventA", [](const TracedCall& c) { return Args(c, {0, 0, 0, 0}); },
                                      "CreateEventA(null, auto-reset, not signalled, null)");
  // The event handle is needed three times: the timer must pulse it, the stream thread must wait
  // on it, and the shutdown must close it.
  const uint64_t wake = event != nullptr ? event->result : 0;
  const TracedCall* thread = walk.Take("CreateThread", [](const TracedCall& c) { return Args(c, {0, 0, kAny, kAny, 4, kAny}); },
                                       "CreateThread(default stack, CREATE_SUSPENDED)");
  // This is the thread handle from CreateThread. The stream thread's ID in the trace is found
  // separately, from its waits.
  const uint64_t streamThread = thread != nullptr ? thread->result : 0;
  walk.Take("SetThreadPriority", [&](const TracedCall& c) { return Args(c, {streamThread, 15}); },
            "SetThreadPriority(the thread, THREAD_PRIORITY_TIME_CRITICAL)");
  const TracedCall* timer = walk.Take("timeSetEvent", [&](const TracedCall& c) { return Args(c, {40, 40, wake, 0, 0x21}); },
                                      "timeSetEvent(40, 40, the event, 0, TIME_PERIODIC | TIME_CALLBACK_EVENT_PULSE)");
  // The timer ID returned here must be the one passed to timeKillEvent at shutdown.
  const uint64_t timerId = timer != nullptr ? timer->result : 0;
  group("stream-timing-set-up", "event, suspended thread at time-critical priority, 40 ms periodic timer pulsing the event");

  // The start: both halves written, rewound, the thread let go, 40 ms resolution, looping play, 500 ms.
  const TracedCall* prefill = walk.Take(
      "IDirectSoundBufferImpl_Lock", [](const TracedCall& c) { return Has(c.text, ",0,35280,") && Has(c.text, ",0x00000000)"); },
      "Lock(0, 35280, ..., 0): half 0 written");
  // The stream buffer is the object of the first Lock. bufferText, "(" followed by its pointer, is
  // the prefix that ties the later Lock, Play, Stop and stream-thread calls to it. 35280 is half
  // of the 70560 bytes.
  const uint64_t buffer = prefill != nullptr ? Object(*prefill) : 0;
  const std::string bufferText = std::string("(").append(TracePointer(buffer));
  walk.Take("IDirectSoundBufferImpl_Unlock", nullptr, "Unlock of half 0");
  walk.Take("IDirectSoundBufferImpl_Lock",
            [&](const TracedCall& c) { return Has(c.text, bufferText + ",35280,35280,") && Has(c.text, ",0x00000000)"); },
            "Lock(35280, 35280, ..., 0): half 1 written");
  walk.Take("IDirectSoundBufferImpl_Unlock", nullptr, "Unlock of half 1");
  walk.Take("IDirectSoundBufferImpl_SetCurrentPosition", [&](const TracedCall& c) { return c.text.rfind(bufferText + ",0)", 0) == 0; },
            "SetCurrentPosition(0)");
  // ResumeThread is kept because its trace line is the earliest point the stream thread may make a
  // call.
  const TracedCall* resumed = walk.Take("ResumeThread", [&](const TracedCall& c) { return Args(c, {streamThread}); },
                                        "ResumeThread(the stream thread)");
  walk.Take("timeBeginPeriod", [](const TracedCall& c) { return Args(c, {40}); }, "timeBeginPeriod(40)");
  walk.Take("IDirectSoundBufferImpl_Play", [&](const TracedCall& c) { return c.text.rfind(bufferText + ",00000000,00000000,00000001)", 0) == 0; },
            "Play(0, 0, DSBPLAY_LOOPING)");
  walk.Take("Sleep", [](const TracedCall& c) { return Args(c, {500}); }, "Sleep(500) before the first frame");
  group("start-order", "prefill of both halves, SetCurrentPosition(0), ResumeThread, timeBeginPeriod(40), looping Play, Sleep(500)");

  // The frames: the back buffer locked whole with DDLOCK_WAIT, unlocked, the primary flipped with DDFLIP_WAIT.
  uint64_t backBuffer = 0;
  // frames counts only the frames whose three steps all matched.
  int frames = 0;
  // On the first frame, the Lock may be on any surface but the primary, and that object becomes
  // backBuffer. Later Locks and every Unlock must be on the same object.
  const auto frame = [&]() {
    const TracedCall* lock = walk.Take(
        "ddraw_surface1_Lock",
        [&](const TracedCall& c) {
          return Has(c.text, ", rect (null), ") && Has(c.text, ", flags 0x1, h 0000000000000000.") &&
                 (backBuffer == 0 ? Object(c) != primary : Object(c) == backBuffer);
        },
        "Lock(null, desc, DDLOCK_WAIT, null) on the back buffer");
    if (lock != nullptr) backBuffer = Object(*lock);
    walk.Take("ddraw_surface1_Unlock", [&](const TracedCall& c) { return Object(c) == backBuffer; }, "Unlock of the back buffer");
    walk.Take("ddraw_surface1_Flip",
              [&](const TracedCall& c) { return Object(c) == primary && Has(c.text, ", src 0000000000000000, flags 0x1."); },
              "Flip(null, DDFLIP_WAIT) on the primary");
    if (walk.Failure().empty()) ++frames;
  };
  frame();
  // Frames until the quit; a Sleep with no flip before it is the pause after a frame dropped for a lost surface.
  int quitsAsked = 0;
  // Peek-driven loop: each Lock starts a frame, and a loose Sleep is skipped. With exit code 0, a
  // single PostQuitMessage(0) is skipped as the one Esc asks for. Any other call ends the loop and
  // is left for the quit step.
  while (const TracedCall* next = walk.Peek()) {
    if (next->name == "ddraw_surface1_Lock") {
      frame();
    } else if (next->name == "Sleep") {
      walk.Skip();
    } else if (next->name == "PostQuitMessage" && exitCode == 0 && quitsAsked == 0 && Args(*next, {0})) {
      walk.Skip();   // Esc asks for the quit; the loop then takes WM_QUIT and posts it again
      ++quitsAsked;
    } else {
      break;
    }
  }
  group("frames", std::to_string(frames) + " frames: Lock(null, DDLOCK_WAIT) on back buffer " + TracePointer(backBuffer) +
                      ", Unlock, Flip(null, DDFLIP_WAIT) on the primary");

  // This PostQuitMessage is the second one, posted with the exit code after WM_QUIT is taken. With
  // exit code 0, the first was skipped in the loop.
  walk.Take("PostQuitMessage", [&](const TracedCall& c) { return Args(c, {static_cast<uint64_t>(exitCode)}); },
            "PostQuitMessage(" + std::to_string(exitCode) + "): the quit taken and posted again");
  // With exit code 0, exactly one quit must have come from Esc before this repost.
  if (exitCode == 0 && quitsAsked != 1) walk.Fail("Esc did not ask for the quit with PostQuitMessage(0) before WM_QUIT came");
  group("quit-posted-again", "WM_QUIT taken and posted again with its code " + std::to_string(exitCode));

  // The shutdown: four frames, the stream stopped and its thread joined, the display released, the pointer back.
  const int before = frames;
  // frame() does nothing once the walk has failed, so the count is only checked when no failure
  // came first.
  for (int i = 0; i < 4; ++i) frame();
  if (walk.Failure().empty() && frames - before != 4) walk.Fail("want four frames at the shutdown");
  walk.Take("IDirectSoundBufferImpl_Stop", [&](const TracedCall& c) { return c.text.rfind(bufferText + ")", 0) == 0; }, "Stop of the stream buffer");
  walk.Take("timeEndPeriod", [](const TracedCall& c) { return Args(c, {40}); }, "timeEndPeriod(40)");
  // A second ResumeThread comes at shutdown, on the same thread handle, before the wait for it.
  walk.Take("ResumeThread", [&](const TracedCall& c) { return Args(c, {streamThread}); }, "ResumeThread (a thread never let go ends now)");
  walk.Take("WaitForSingleObject", [&](const TracedCall& c) { return Args(c, {streamThread, 2000}); },
            "WaitForSingleObject(the stream thread, 2000)");
  walk.Take("timeKillEvent", [&](const TracedCall& c) { return Args(c, {timerId}); }, "timeKillEvent(the timer)");
  walk.Take("CloseHandle", [&](const TracedCall& c) { return Args(c, {streamThread}); }, "CloseHandle(the thread)");
  walk.Take("CloseHandle", [&](const TracedCall& c) { return Args(c, {wake}); }, "CloseHandle(the event)");
  walk.Take("IDirectSound8Impl_Release", [&](const TracedCall& c) { return Object(c) == device; }, "Release of the sound device");
  // This Sleep(10) follows the sound release and comes before the surfaces are released.
  walk.Take("Sleep", [](const TracedCall& c) { return Args(c, {10}); }, "Sleep(10)");
  walk.Take("ddraw_surface1_Release", [&](const TracedCall& c) { return Object(c) == backBuffer; }, "Release of the back buffer");
  walk.Take("ddraw_surface1_Release", [&](const TracedCall& c) { return Object(c) == primary; }, "Release of the primary");
  walk.Take("ddraw1_Release", nullptr, "Release of DirectDraw");
  walk.Take("Sleep", [](const TracedCall& c) { return Args(c, {100}); }, "Sleep(100)");
  walk.Take("ShowCursor", [](const TracedCall& c) { return Args(c, {1}); }, "ShowCursor(TRUE)");
  walk.Take("ExitProcess", [&](const TracedCall& c) { return Args(c, {static_cast<uint64_t>(exitCode)}); },
            "ExitProcess(" + std::to_string(exitCode) + ")");
  group("shutdown-order", "four frames, Stop, timeEndPeriod(40), thread joined (2000 ms), timer and handles gone, sound device "
                          "released, Sleep(10), back buffer, primary, DirectDraw released, Sleep(100), ShowCursor(TRUE), "
                          "ExitProcess(" + std::to_string(exitCode) + ")");

  // The stream thread: let go by ResumeThread, it waits only for the wake (500 ms) and writes whole halves.
  std::string streamTid;
  // The stream thread is the first thread other than the main one that waits on the wake event,
  // with any timeout.
  for (const TracedCall& call : calls) {
    if (call.name == "WaitForSingleObject" && call.thread != mainThread && Args(call, {wake, kAny})) {
      streamTid = call.thread;
      break;
    }
  }
  std::string streamFailure;
  int waits = 0;
  int refills = 0;
  bool first = true;
  // The stream thread's calls are checked in trace order, and the first problem ends the scan.
  // Allowed are a 500 ms wait on the event, a Lock of one whole half with flags 0,
  // GetCurrentPosition, Unlock and Restore. A wait with another timeout or on another object
  // counts as a foreign call.
  for (const TracedCall& call : calls) {
    if (streamTid.empty() || call.thread != streamTid || !streamFailure.empty()) continue;
    // Only the thread's first call is compared with ResumeThread's line. If ResumeThread was never
    // matched, that alone fails the check.
    if (first && (resumed == nullptr || call.line < resumed->line)) streamFailure = "ran before ResumeThread: " + Show(call);
    first = false;
    if (call.name == "WaitForSingleObject" && Args(call, {wake, 500})) {
      ++waits;
    } else if (call.name == "IDirectSoundBufferImpl_Lock") {
      const bool half = call.text.rfind(bufferText + ",0,35280,", 0) == 0 || call.text.rfind(bufferText + ",35280,35280,", 0) == 0;
      if (!half || !Has(call.text, ",0x00000000)")) streamFailure = "a lock that is not one whole half: " + Show(call);
      ++refills;
    } else if (call.name != "IDirectSoundBufferImpl_GetCurrentPosition" && call.name != "IDirectSoundBufferImpl_Unlock" &&
               call.name != "IDirectSoundBufferImpl_Restore") {
      streamFailure = "a call other than the wait, the play cursor and a half's lock: " + Show(call);
    }
  }
  if (streamTid.empty()) streamFailure = "no thread waits for the event";
  // Fewer than two Locks of a half count as too few refills.
  if (streamFailure.empty() && refills < 2) streamFailure = "only " + std::to_string(refills) + " refills";
  checks.push_back({streamFailure.empty(), "stream-thread",
                    streamFailure.empty() ? "thread " + streamTid + " after ResumeThread: " + std::to_string(waits) +
                                                " waits for the event (500 ms), " + std::to_string(refills) +
                                                " halves refilled with Lock(offset, 35280, 0), nothing else"
                                          : streamFailure});

  // The window procedure: its four messages answered with 0, every other one handed to DefWindowProcA unchanged.
  int handled = 0;
  int handedOn = 0;
  int otherKeys = 0;
  int escapes = 0;
  int activations = 0;
  std::string procFailure;
  // The DefWindowProcA calls made inside a window-procedure call are those whose parentProc is
  // that call's index in calls.
  for (size_t i = 0; i < calls.size() && procFailure.empty(); ++i) {
    const TracedCall& proc = calls[i];
    if (proc.name != "window proc") continue;
    std::vector<const TracedCall*> defaults;
    for (const TracedCall& call : calls) {
      if (call.name == "DefWindowProcA" && call.parentProc == static_cast<long>(i)) defaults.push_back(&call);
    }
    // The procedure's args hold the window, wParam and lParam, with the message in its text. Esc
    // is a WM_KEYDOWN whose wParam is 0x1B.
    const bool escape = proc.text == "WM_KEYDOWN" && Low32(proc.args[1]) == 0x1B;
    // WM_ACTIVATEAPP, WM_CLOSE, WM_DESTROY and Esc must return 0 without any DefWindowProcA call
    // inside.
    if (proc.text == "WM_ACTIVATEAPP" || proc.text == "WM_CLOSE" || proc.text == "WM_DESTROY" || escape) {
      if (!defaults.empty() || !proc.returned || proc.result != 0) procFailure = proc.text + " not answered with 0 alone: " + Show(proc);
      ++handled;
      escapes += escape ? 1 : 0;
      activations += proc.text == "WM_ACTIVATEAPP" ? 1 : 0;
      continue;
    }
    const TracedCall* handed = defaults.size() == 1 ? defaults[0] : nullptr;
    // Every other message needs exactly one DefWindowProcA call with the same window, wParam and
    // lParam, returning the same result as the procedure. For a WM_KEYDOWN, the message passed on
    // must also be 0x100.
    if (handed == nullptr || handed->args.size() != 4 || handed->args[0] != proc.args[0] || handed->args[2] != proc.args[1] ||
        handed->args[3] != proc.args[2] || !handed->returned || !proc.returned || handed->result != proc.result ||
        (proc.text == "WM_KEYDOWN" && Low32(handed->args[1]) != 0x100)) {
      procFailure = proc.text + " not handed to DefWindowProcA unchanged with its result returned: " + Show(proc) + " (" +
                    std::to_string(defaults.size()) + " DefWindowProcA calls inside)";
    }
    ++handedOn;
    otherKeys += proc.text == "WM_KEYDOWN" ? 1 : 0;
  }
  // At least one WM_ACTIVATEAPP is required. With exit code 0, at least one Esc and one other key
  // are also required.
  if (procFailure.empty() && activations == 0) procFailure = "no WM_ACTIVATEAPP reached the window procedure";
  if (procFailure.empty() && exitCode == 0 && (escapes == 0 || otherKeys == 0)) {
    procFailure = "want Esc and another key: " + std::to_string(escapes) + " Esc, " + std::to_string(otherKeys) + " other keys";
  }
  checks.push_back({procFailure.empty(), "window-procedure",
                    procFailure.empty() ? std::to_string(handled) + " messages answered (" + std::to_string(activations) +
                                              " WM_ACTIVATEAPP, " + std::to_string(escapes) + " Esc), " + std::to_string(handedOn) +
                                              " handed to DefWindowProcA with their result (" + std::to_string(otherKeys) +
                                              " other keys)"
                                        : procFailure});
  // The window-procedure check comes last, after the main-thread groups and the stream-thread
  // check.
  return checks;
}

}  // namespace zelvo::wine
