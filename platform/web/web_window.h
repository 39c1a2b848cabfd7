// The program's window in a web page: the page itself, with its canvas. The page's focus and visibility
// become activations, the Esc key a kEscape, through the shared event ring. The page has one thread that
// must give control back to the browser, so nothing here blocks: a sleep holds back the next loop pass.
#pragma once

#include <cstdint>

#include "platform/window.h"
#include "platform/window_event_queue.h"

namespace zelvo {

class WebWindow final : public Window {
 public:
  // Forgets the events of an earlier run, listens to the page and reports whether it is active now, as a
  // desktop window reports its activation when shown. The title stays the page's own.
  void Open(const char* title) override;
  bool NextEvent(WindowEvent& event) override;
  // The page's thread cannot wait: returns at once (the caller gives control back to the browser).
  void WaitForEvent(uint32_t milliseconds) override;
  // A page that is shown counts as holding the focus: it is drawn; whether it has the keyboard too comes
  // as its activation.
  bool HasFocus() override;
  void AskQuit(int32_t exitCode) override;
  // Stops listening to the page; kClosed follows.
  void Close() override;
  void ShowPointer(bool show) override;
  // Shows the text over the page and on the console; returns at once.
  void ShowMessage(const char* text, const char* caption) override;
  uint32_t Milliseconds() override;
  // The page's thread cannot pause: the next loop pass is held back until milliseconds have passed.
  void Sleep(uint32_t milliseconds) override;

  // The page clock (ms, emscripten_get_now) before which the loop should not run its next pass.
  double HeldUntil() const { return heldUntil_; }

  // For the page's event handlers: queues event while the window is open.
  void Queue(WindowEvent event);
  // Whether the page is shown and holds the keyboard focus.
  static bool PageActive();

 private:
  WindowEventQueue events_;
  bool open_ = false;
  double heldUntil_ = 0.0;
};

}  // namespace zelvo
