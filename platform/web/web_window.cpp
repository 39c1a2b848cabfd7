// The program's window in a web page: the page's events into the event ring, the page clock, the pointer
// and messages shown over the page.
#include "platform/web/web_window.h"

#include <emscripten.h>

namespace zelvo {

namespace {

EM_JS(int, zelvo_page_active, (), { return (!document.hidden && document.hasFocus()) ? 1 : 0; });
EM_JS(int, zelvo_page_visible, (), { return document.hidden ? 0 : 1; });
EM_JS(void, zelvo_page_cursor, (int shown), {
  const screen = document.getElementById("screen");
  if (screen) screen.style.cursor = shown ? "auto" : "none";
});
// The strings decoded here: the runtime's own decoder would come with its encoder too.
EM_JS(void, zelvo_page_message, (const char* caption, const char* text), {
  const string = (at) => new TextDecoder().decode(HEAPU8.subarray(at, HEAPU8.indexOf(0, at)));
  const c = string(caption);
  const t = string(text);
  console.error(c + ": " + t);
  if (window.zelvoPage && window.zelvoPage.showMessage) window.zelvoPage.showMessage(c, t);
});

WindowEvent Activation() {
  return WebWindow::PageActive() ? WindowEvent{WindowEventKind::kActivated, 1}
                                 : WindowEvent{WindowEventKind::kDeactivated, 0};
}

// Listens to the page for the window owner (Esc, focus, blur, visibility), or stops listening with none.
// Plain DOM listeners: the page needs no event records in its memory.
EM_JS(void, zelvo_page_listen, (void* owner), {
  for (const l of Module.zelvoListeners || []) l[0].removeEventListener(l[1], l[2]);
  Module.zelvoListeners = [];
  if (!owner) return;
  const listen = (target, type, handler) => {
    target.addEventListener(type, handler);
    Module.zelvoListeners.push([target, type, handler]);
  };
  // Other keys keep their meaning in the browser.
  listen(self, "keydown", (e) => {
    if (e.keyCode === 27 && _zelvo_page_event(owner, 1)) e.preventDefault();
  });
  const activation = () => _zelvo_page_event(owner, 0);
  listen(self, "focus", activation);
  listen(self, "blur", activation);
  listen(document, "visibilitychange", activation);
});

}  // namespace

extern "C" {

// From the page's listeners: Esc (escape 1) or a change of focus or visibility (0) for window; 1 taken.
EMSCRIPTEN_KEEPALIVE int zelvo_page_event(WebWindow* window, int escape) {
  window->Queue(escape != 0 ? WindowEvent{WindowEventKind::kEscape, 0} : Activation());
  return 1;
}

}  // extern "C"

bool WebWindow::PageActive() { return zelvo_page_active() != 0; }

void WebWindow::Queue(WindowEvent event) {
  if (open_) static_cast<void>(events_.Push(event));   // a full ring keeps the older events
}

void WebWindow::Open(const char* /*title*/) {
  events_.Clear();
  heldUntil_ = 0.0;
  if (!open_) zelvo_page_listen(this);
  open_ = true;
  Queue(Activation());
}

bool WebWindow::NextEvent(WindowEvent& event) { return events_.Take(event); }

void WebWindow::WaitForEvent(uint32_t /*milliseconds*/) {}

bool WebWindow::HasFocus() { return open_ && zelvo_page_visible() != 0; }

void WebWindow::AskQuit(int32_t exitCode) { events_.AskQuit(exitCode); }

void WebWindow::Close() {
  if (!open_) return;
  zelvo_page_listen(nullptr);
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
