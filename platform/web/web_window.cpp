// The program's window in a web page: the page's events into the event ring, the page clock, the pointer
// and messages shown over the page.
#include "platform/web/web_window.h"

#include <emscripten.h>
#include <emscripten/html5.h>

namespace zelvo {

namespace {

constexpr unsigned long kEscapeKeyCode = 27;   // the DOM's legacy key code of Esc

EM_JS(int, zelvo_page_active, (), { return (!document.hidden && document.hasFocus()) ? 1 : 0; });
EM_JS(int, zelvo_page_visible, (), { return document.hidden ? 0 : 1; });
EM_JS(void, zelvo_page_cursor, (int shown), {
  const screen = document.getElementById("screen");
  if (screen) screen.style.cursor = shown ? "auto" : "none";
});
EM_JS(void, zelvo_page_message, (const char* caption, const char* text), {
  const c = UTF8ToString(caption);
  const t = UTF8ToString(text);
  console.error(c + ": " + t);
  if (window.zelvoPage && window.zelvoPage.showMessage) window.zelvoPage.showMessage(c, t);
});

WindowEvent Activation() {
  return WebWindow::PageActive() ? WindowEvent{WindowEventKind::kActivated, 1}
                                 : WindowEvent{WindowEventKind::kDeactivated, 0};
}

EM_BOOL OnKeyDown(int /*type*/, const EmscriptenKeyboardEvent* event, void* window) {
  if (event->keyCode != kEscapeKeyCode) return EM_FALSE;   // other keys keep their meaning in the browser
  static_cast<WebWindow*>(window)->Queue(WindowEvent{WindowEventKind::kEscape, 0});
  return EM_TRUE;
}

EM_BOOL OnFocusChange(int /*type*/, const EmscriptenFocusEvent* /*event*/, void* window) {
  static_cast<WebWindow*>(window)->Queue(Activation());
  return EM_FALSE;
}

EM_BOOL OnVisibilityChange(int /*type*/, const EmscriptenVisibilityChangeEvent* /*event*/, void* window) {
  static_cast<WebWindow*>(window)->Queue(Activation());
  return EM_FALSE;
}

// Listens to the page for window, or stops listening with none.
void ListenToPage(WebWindow* window) {
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, window, EM_FALSE, window ? OnKeyDown : nullptr);
  emscripten_set_focus_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, window, EM_FALSE, window ? OnFocusChange : nullptr);
  emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, window, EM_FALSE, window ? OnFocusChange : nullptr);
  emscripten_set_visibilitychange_callback(window, EM_FALSE, window ? OnVisibilityChange : nullptr);
}

}  // namespace

bool WebWindow::PageActive() { return zelvo_page_active() != 0; }

void WebWindow::Queue(WindowEvent event) {
  if (open_) static_cast<void>(events_.Push(event));   // a full ring keeps the older events
}

void WebWindow::Open(const char* /*title*/) {
  events_.Clear();
  heldUntil_ = 0.0;
  if (!open_) ListenToPage(this);
  open_ = true;
  Queue(Activation());
}

bool WebWindow::NextEvent(WindowEvent& event) { return events_.Take(event); }

void WebWindow::WaitForEvent(uint32_t /*milliseconds*/) {}

bool WebWindow::HasFocus() { return open_ && zelvo_page_visible() != 0; }

void WebWindow::AskQuit(int32_t exitCode) { events_.AskQuit(exitCode); }

void WebWindow::Close() {
  if (!open_) return;
  ListenToPage(nullptr);
  Queue(WindowEvent{WindowEventKind::kClosed, 0});
  open_ = false;
}

void WebWindow::ShowPointer(bool show) { zelvo_page_cursor(show ? 1 : 0); }

void WebWindow::ShowMessage(const char* text, const char* caption) { zelvo_page_message(caption, text); }

uint32_t WebWindow::Milliseconds() {
  // Wraps at 2^32 like the desktop counter.
  return static_cast<uint32_t>(static_cast<uint64_t>(emscripten_get_now()));
}

void WebWindow::Sleep(uint32_t milliseconds) {
  const double until = emscripten_get_now() + milliseconds;
  if (until > heldUntil_) heldUntil_ = until;
}

}  // namespace zelvo
