// The test fake of the window system.
#include "platform/fake/fake_window.h"

namespace zelvo {

namespace {
WindowHandle const kFakeMainWindow = reinterpret_cast<WindowHandle>(0x1000);
constexpr int kRunawayPolls = 1000;
}  // namespace

FakeWindowSystem::FakeWindowSystem(FakeLog& log) : log_(log) {}

void FakeWindowSystem::RegisterClassExA(const char* name, WindowProcedure procedure, void* context) {
  className = name;
  procedure_ = procedure;
  context_ = context;
  log_.Add("RegisterClassExA " + className);
}

int32_t FakeWindowSystem::GetSystemMetrics(int32_t index) {
  return index == kSmCxScreen ? desktopWidth : index == kSmCyScreen ? desktopHeight : 0;
}

WindowHandle FakeWindowSystem::CreateWindowExA(const char* name, const char* windowTitle, int32_t x, int32_t y,
                                               int32_t width, int32_t height) {
  title = windowTitle;
  createdWidth = width;
  createdHeight = height;
  log_.Add("CreateWindowExA " + std::string(name) + " " + title + " " + std::to_string(x) + " " +
           std::to_string(y) + " " + std::to_string(width) + " " + std::to_string(height));
  if (failCreateWindow) return nullptr;
  window_ = kFakeMainWindow;
  return window_;
}

void FakeWindowSystem::ShowWindow(WindowHandle, int32_t showCommand) {
  log_.Add("ShowWindow " + std::to_string(showCommand));
}

void FakeWindowSystem::SetFocus(WindowHandle) { log_.Add("SetFocus"); }

WindowHandle FakeWindowSystem::GetFocus() { return focused && !destroyed ? window_ : nullptr; }

WindowHandle FakeWindowSystem::GetForegroundWindow() { return foreground; }

WindowHandle FakeWindowSystem::mainWindow() const { return window_; }

bool FakeWindowSystem::PeekMessageA(WindowMessage& message) {
  if (queue_.empty() && !quitPosted_) {
    ++emptyPolls;
    if (onEmptyQueue) onEmptyQueue(*this, emptyPolls);
    if (queue_.empty() && !quitPosted_ && emptyPolls >= kRunawayPolls) PostQuitMessage(99);
    return false;
  }
  if (!queue_.empty()) {
    message = queue_.front();
    queue_.pop_front();
    return true;
  }
  // As Win32: the quit comes once the queue is empty, and the request is then used up.
  quitPosted_ = false;
  message = WindowMessage{nullptr, kWmQuit, static_cast<uintptr_t>(static_cast<uint32_t>(quitCode_)), 0};
  log_.Add("WM_QUIT " + std::to_string(quitCode_));
  return true;
}

void FakeWindowSystem::TranslateMessage(const WindowMessage&) {}

intptr_t FakeWindowSystem::DispatchMessageA(const WindowMessage& message) {
  ++dispatched;
  if (procedure_ == nullptr || message.hwnd == nullptr) return 0;
  return procedure_(context_, message.hwnd, message.message, message.wParam, message.lParam);
}

intptr_t FakeWindowSystem::DefWindowProcA(WindowHandle, uint32_t message, uintptr_t, intptr_t) {
  ++defaultHandled;
  log_.Add("DefWindowProcA " + std::to_string(message));
  return 0;
}

void FakeWindowSystem::PostQuitMessage(int32_t exitCode) {
  quitPosted_ = true;
  quitCode_ = exitCode;
  log_.Add("PostQuitMessage " + std::to_string(exitCode));
}

void FakeWindowSystem::DestroyWindow(WindowHandle window) {
  log_.Add("DestroyWindow");
  destroyed = true;
  // As Win32: WM_DESTROY is sent to the procedure before DestroyWindow returns.
  if (procedure_ != nullptr) procedure_(context_, window, kWmDestroy, 0, 0);
}

void FakeWindowSystem::WaitMessage(uint32_t milliseconds) {
  clock += milliseconds;
  log_.Add("WaitMessage " + std::to_string(milliseconds));
}

int32_t FakeWindowSystem::ShowCursor(bool show) {
  cursorCount += show ? 1 : -1;
  log_.Add(show ? "ShowCursor 1" : "ShowCursor 0");
  return cursorCount;
}

int32_t FakeWindowSystem::MessageBoxA(WindowHandle owner, const char* text, const char* caption, uint32_t type) {
  boxes.push_back(Box{owner, text, caption, type});
  log_.Add("MessageBoxA " + std::string(caption) + ": " + text);
  return 1;   // IDOK
}

uint32_t FakeWindowSystem::GetTickCount() { return clock; }

void FakeWindowSystem::Sleep(uint32_t milliseconds) {
  clock += milliseconds;
  log_.Add("Sleep " + std::to_string(milliseconds));
}

void FakeWindowSystem::PostActivateApp(bool active) { Post(kWmActivateApp, active ? 1 : 0); }

void FakeWindowSystem::PostKeyDown(uintptr_t virtualKey) { Post(kWmKeyDown, virtualKey); }

void FakeWindowSystem::PostClose() { Post(kWmClose, 0); }

void FakeWindowSystem::Post(uint32_t message, uintptr_t wParam) {
  queue_.push_back(WindowMessage{window_ != nullptr ? window_ : kFakeMainWindow, message, wParam, 0});
}

}  // namespace zelvo
