// The program's window on SDL2: one borderless window over the whole desktop (or an ordinary one with
// --window), SDL's events turned into the intro's window events, the pointer, the message box and the clock.
#pragma once

#include <cstdint>

#include <SDL.h>

#include "platform/window.h"
#include "platform/window_event_queue.h"

namespace zelvo {

class SdlWindow final : public Window {
 public:
  SdlWindow() = default;
  SdlWindow(const SdlWindow&) = delete;
  SdlWindow& operator=(const SdlWindow&) = delete;
  ~SdlWindow() override;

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

  // Makes the window an ordinary resizable 800 x 600 window instead of the full-screen one. Call
  // before Open.
  void SetWindowed(bool windowed) { windowed_ = windowed; }

  // The SDL window the screen presents into: null before Open, when it could not be made, and once
  // it is destroyed. A closed window stays until Destroy (the screen may still present into it).
  SDL_Window* Handle() const { return window_; }
  // True when SDL's video started (the screen's device exists only then).
  bool VideoStarted() const { return videoStarted_; }

  // Destroys the window that Close only hid and ends SDL's video. Call after the screen is closed.
  void Destroy();

 private:
  // Starts SDL's video once, on a driver that shows a picture unless the user named one in
  // SDL_VIDEODRIVER; false when there is no display to talk to (videoFailure_ says why).
  bool StartVideo();
  // Takes SDL's waiting events until one becomes a window event or SDL has none; SDL's queue holds the
  // rest meanwhile.
  void PumpEvents();
  // Queues a window event; false when the window is closed or was never made (nothing queued).
  bool Queue(WindowEventKind kind, int32_t value);

  WindowEventQueue events_;
  SDL_Window* window_ = nullptr;
  bool closed_ = false;   // Close hid the window; SDL's window stays until Destroy
  bool videoStarted_ = false;
  bool videoFailed_ = false;
  char videoFailure_[256] = {};   // why video could not start, for the message that ends the program
  bool windowed_ = false;
};

}  // namespace zelvo
