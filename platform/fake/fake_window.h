// A scriptable window for tests: events the test queues (activation, Esc, a close request, a quit with
// any code) in the shared event ring, a focus of the test's choosing, a window that can fail to open, a
// clock that only Sleep and WaitForEvent move, and messages that are recorded instead of shown. The log
// gets the calls whose order matters, and "window.quit <code>" when the loop takes the quit. Main
// thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/fake/fake_log.h"
#include "platform/window.h"
#include "platform/window_event_queue.h"

namespace zelvo {

class FakeWindow final : public Window {
 public:
  explicit FakeWindow(FakeLog& log);
  void Open(const char* title) override;
  bool NextEvent(WindowEvent& event) override;
  void WaitForEvent(uint32_t milliseconds) override;
  bool HasFocus() override;
  void AskQuit(int32_t exitCode) override;
  void Close() override;
  void ShowPointer(bool show) override;
  void ShowMessage(const char* text, const char* caption) override;
  uint32_t Milliseconds() override;
  void Sleep(uint32_t milliseconds) override;

  // Script: queues an event as the system would deliver it.
  void Post(WindowEventKind kind, int32_t value = 0);
  // Called each time the loop finds no event waiting, with the number of such polls so far: the test
  // queues what comes next from here; it is taken from the next poll on. After kRunawayPolls empty
  // polls the fake asks for a quit with kRunawayExitCode itself, so that a loop never told to quit ends.
  std::function<void(FakeWindow&, int emptyPolls)> onEmptyQueue;
  static constexpr int kRunawayPolls = 1000;
  static constexpr int32_t kRunawayExitCode = 99;
  // The window does not open (Open is then only recorded).
  bool openFails = false;
  // Whether the window holds the keyboard focus (while it is open).
  bool focused = true;
  // The millisecond clock; moved by Sleep and WaitForEvent only.
  uint32_t clock = 1000;

  // Observation.
  bool IsOpen() const;
  std::string title;
  bool closed = false;
  bool pointerShown = true;
  int emptyPolls = 0;
  int eventWaits = 0;   // WaitForEvent calls
  struct Message {
    std::string text;
    std::string caption;
  };
  std::vector<Message> messages;

 private:
  FakeLog& log_;
  WindowEventQueue events_;
  bool open_ = false;
};

}  // namespace zelvo
