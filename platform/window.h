// The program's one window as the intro uses it: opened over the whole desktop, shown and given the
// keyboard focus; the events that reach the intro (activation, Esc, a close request, the window gone, a
// quit with its exit code); focus, the mouse pointer, a message to the user, and the millisecond clock.
// Main thread only.
#pragma once

#include <cstdint>

namespace zelvo {

enum class WindowEventKind : uint8_t {
  kActivated,     // the program became the active application; value: the system's "on" value (non-zero)
  kDeactivated,   // another application became active
  kEscape,        // the Esc key went down in the window
  kCloseAsked,    // the user or the window manager asks to close the window
  kClosed,        // the window has gone (after Close)
  kQuit,          // a quit was asked, by AskQuit or from elsewhere; value: the exit code
  kOther,         // anything else: the system has handled it itself (other keys, painting, ...)
};

struct WindowEvent {
  WindowEventKind kind;
  int32_t value;   // kActivated: the on value; kQuit: the exit code; otherwise 0
};

class Window {
 public:
  virtual ~Window() = default;
  // Opens the window titled title over the whole desktop (or the backend's own kind of window where the
  // user asked for one), shows it and gives it the keyboard focus. A failure is not reported here: the
  // screen, which needs the window, then fails to open and says so.
  virtual void Open(const char* title) = 0;
  // Never waits: takes the next event into event and returns true, or returns false when none waits.
  // A quit asked for by AskQuit comes as kQuit once no other event waits.
  virtual bool NextEvent(WindowEvent& event) = 0;
  // Returns as soon as an event waits, or after at most milliseconds.
  virtual void WaitForEvent(uint32_t milliseconds) = 0;
  // True while the window holds the keyboard focus.
  virtual bool HasFocus() = 0;
  // Asks for a kQuit carrying exitCode.
  virtual void AskQuit(int32_t exitCode) = 0;
  // Closes the window; kClosed follows.
  virtual void Close() = 0;
  // Hides (false) or shows (true) the mouse pointer over the window.
  virtual void ShowPointer(bool show) = 0;
  // Shows text under caption, owned by the window (a box with an OK button); returns when the user has
  // dismissed it. Where no box can be shown the backend writes the text to the error output instead.
  virtual void ShowMessage(const char* text, const char* caption) = 0;
  // Milliseconds since some fixed moment; wraps at 2^32.
  virtual uint32_t Milliseconds() = 0;
  // Pauses the calling thread for milliseconds.
  virtual void Sleep(uint32_t milliseconds) = 0;
};

}  // namespace zelvo
