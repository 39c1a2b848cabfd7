// The test fake of the window.
#include "platform/fake/fake_window.h"

namespace zelvo {

FakeWindow::FakeWindow(FakeLog& log) : log_(log) {}

void FakeWindow::Open(const char* windowTitle) {
  // The title is recorded and logged even when openFails. An Open after Close opens the window
  // again.
  title = windowTitle;
  log_.Add("window.Open " + title);
  open_ = !openFails;
}

bool FakeWindow::IsOpen() const { return open_; }

bool FakeWindow::NextEvent(WindowEvent& event) {
  if (events_.Empty()) {
    ++emptyPolls;
    if (onEmptyQueue) onEmptyQueue(*this, emptyPolls);
    // From the kRunawayPolls-th empty poll on, every poll that still finds the queue empty asks
    // for a quit with kRunawayExitCode.
    if (events_.Empty() && emptyPolls >= kRunawayPolls) events_.AskQuit(kRunawayExitCode);
    return false;
  }
  events_.Take(event);
  // Only quits are logged, with the code the loop took.
  if (event.kind == WindowEventKind::kQuit) log_.Add("window.quit " + std::to_string(event.value));
  return true;
}

void FakeWindow::WaitForEvent(uint32_t milliseconds) {
  ++eventWaits;
  // No event can come while the test is not polling: the wait runs its whole time.
  if (events_.Empty()) clock += milliseconds;
}

// False while the window is not open, whatever focused says.
bool FakeWindow::HasFocus() { return open_ && focused; }

void FakeWindow::AskQuit(int32_t exitCode) {
  log_.Add("window.AskQuit " + std::to_string(exitCode));
  events_.AskQuit(exitCode);
}

void FakeWindow::Close() {
  log_.Add("window.Close");
  closed = true;
  open_ = false;
  // The queued kClosed reaches the loop at its next poll. closed stays set even if the window is
  // opened again.
  events_.Push(WindowEvent{WindowEventKind::kClosed, 0});
}

void FakeWindow::ShowPointer(bool show) {
  pointerShown = show;
  log_.Add(show ? "window.ShowPointer 1" : "window.ShowPointer 0");
}

void FakeWindow::ShowMessage(const char* text, const char* caption) {
  messages.push_back(Message{text, caption});
  log_.Add("window.ShowMessage " + std::string(caption) + ": " + text);
}

uint32_t FakeWindow::Milliseconds() { return clock; }

void FakeWindow::Sleep(uint32_t milliseconds) {
  // Unlike WaitForEvent, Sleep moves the clock even with events queued, and it is logged.
  clock += milliseconds;
  log_.Add("window.Sleep " + std::to_string(milliseconds));
}

// Not logged; the event is taken at the next poll.
void FakeWindow::Post(WindowEventKind kind, int32_t value) { events_.Push(WindowEvent{kind, value}); }

}  // namespace zelvo
