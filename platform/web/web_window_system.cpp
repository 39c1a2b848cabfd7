// The window system in a web page: browser events to window messages, the page clock, and messages shown
// over the page.
#include "platform/web/web_window_system.h"

#include <emscripten.h>
#include <emscripten/html5.h>

namespace zelvo {

namespace {

// The one window: its handle is the address of this byte.
char theWindow;

EM_JS(int, zelvo_page_width, (), { return window.innerWidth | 0; });
EM_JS(int, zelvo_page_height, (), { return window.innerHeight | 0; });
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

// Win32 virtual keys are the DOM's legacy key codes for the keys that have one.
EM_BOOL OnKeyDown(int /*type*/, const EmscriptenKeyboardEvent* event, void* user) {
  auto& windows = *static_cast<WebWindowSystem*>(user);
  const bool escape = event->keyCode == kVkEscape;
  windows.Queue(kWmKeyDown, event->keyCode);
  return escape ? EM_TRUE : EM_FALSE;   // other keys keep their meaning in the browser
}

EM_BOOL OnFocusChange(int /*type*/, const EmscriptenFocusEvent* /*event*/, void* user) {
  static_cast<WebWindowSystem*>(user)->Queue(kWmActivateApp, WebWindowSystem::PageActive() ? 1 : 0);
  return EM_FALSE;
}

EM_BOOL OnVisibilityChange(int /*type*/, const EmscriptenVisibilityChangeEvent* /*event*/, void* user) {
  static_cast<WebWindowSystem*>(user)->Queue(kWmActivateApp, WebWindowSystem::PageActive() ? 1 : 0);
  return EM_FALSE;
}

void ListenToPage(WebWindowSystem* windows) {
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, windows, EM_FALSE, windows ? OnKeyDown : nullptr);
  emscripten_set_focus_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, windows, EM_FALSE, windows ? OnFocusChange : nullptr);
  emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, windows, EM_FALSE, windows ? OnFocusChange : nullptr);
  emscripten_set_visibilitychange_callback(windows, EM_FALSE, windows ? OnVisibilityChange : nullptr);
}

}  // namespace

bool WebWindowSystem::PageActive() { return zelvo_page_active() != 0; }

void WebWindowSystem::Reset() {
  if (created_) ListenToPage(nullptr);
  *this = WebWindowSystem{};
}

void WebWindowSystem::Queue(uint32_t message, uintptr_t wParam) {
  if (!created_ || count_ == kQueueSize) return;
  queue_[(head_ + count_) % kQueueSize] = WindowMessage{&theWindow, message, wParam, 0};
  ++count_;
}

void WebWindowSystem::RegisterClassExA(const char* /*className*/, WindowProcedure procedure, void* context) {
  procedure_ = procedure;
  context_ = context;
}

int32_t WebWindowSystem::GetSystemMetrics(int32_t index) {
  if (index == kSmCxScreen) return zelvo_page_width();
  if (index == kSmCyScreen) return zelvo_page_height();
  return 0;
}

WindowHandle WebWindowSystem::CreateWindowExA(const char* /*className*/, const char* /*title*/, int32_t /*x*/,
                                              int32_t /*y*/, int32_t /*width*/, int32_t /*height*/) {
  if (created_ || procedure_ == nullptr) return nullptr;
  created_ = true;
  ListenToPage(this);
  return &theWindow;
}

void WebWindowSystem::ShowWindow(WindowHandle window, int32_t /*showCommand*/) {
  // As on the desktop, showing the window reports whether the program is the active one.
  if (window == &theWindow) Queue(kWmActivateApp, PageActive() ? 1 : 0);
}

void WebWindowSystem::SetFocus(WindowHandle /*window*/) {}

WindowHandle WebWindowSystem::GetFocus() {
  // A page that is shown is drawn; whether it holds the keyboard focus is its activation.
  return created_ && zelvo_page_visible() != 0 ? &theWindow : nullptr;
}

WindowHandle WebWindowSystem::GetForegroundWindow() { return created_ ? &theWindow : nullptr; }

bool WebWindowSystem::PeekMessageA(WindowMessage& message) {
  if (count_ > 0) {
    message = queue_[head_];
    head_ = (head_ + 1) % kQueueSize;
    --count_;
    return true;
  }
  if (quitPosted_) {
    quitPosted_ = false;
    message = WindowMessage{nullptr, kWmQuit, static_cast<uintptr_t>(static_cast<uint32_t>(quitCode_)), 0};
    return true;
  }
  return false;
}

void WebWindowSystem::TranslateMessage(const WindowMessage& /*message*/) {}

intptr_t WebWindowSystem::DispatchMessageA(const WindowMessage& message) {
  if (procedure_ == nullptr || message.hwnd != &theWindow) return 0;
  return procedure_(context_, message.hwnd, message.message, message.wParam, message.lParam);
}

intptr_t WebWindowSystem::DefWindowProcA(WindowHandle /*window*/, uint32_t /*message*/, uintptr_t /*wParam*/,
                                         intptr_t /*lParam*/) {
  return 0;
}

void WebWindowSystem::PostQuitMessage(int32_t exitCode) {
  quitPosted_ = true;
  quitCode_ = exitCode;
}

void WebWindowSystem::DestroyWindow(WindowHandle window) {
  if (window != &theWindow || !created_) return;
  ListenToPage(nullptr);
  if (procedure_ != nullptr) procedure_(context_, window, kWmDestroy, 0, 0);
  created_ = false;
}

void WebWindowSystem::WaitMessage(uint32_t /*milliseconds*/) {}

int32_t WebWindowSystem::ShowCursor(bool show) {
  cursorCount_ += show ? 1 : -1;
  zelvo_page_cursor(cursorCount_ >= 0 ? 1 : 0);
  return cursorCount_;
}

int32_t WebWindowSystem::MessageBoxA(WindowHandle /*owner*/, const char* text, const char* caption,
                                     uint32_t /*type*/) {
  zelvo_page_message(caption, text);
  return 1;   // IDOK
}

uint32_t WebWindowSystem::GetTickCount() {
  // Wraps at 2^32 like the desktop counter.
  return static_cast<uint32_t>(static_cast<uint64_t>(emscripten_get_now()));
}

void WebWindowSystem::Sleep(uint32_t milliseconds) {
  const double until = emscripten_get_now() + milliseconds;
  if (until > heldUntil_) heldUntil_ = until;
}

}  // namespace zelvo
