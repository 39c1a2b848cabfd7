// The program's window on SDL2: the full-screen window, SDL's events as window events, pointer, box, clock.
#include "platform/sdl/sdl_window.h"

#include <cstdio>
#include <string>

#include "platform/sdl/quiet_error_output.h"

namespace zelvo {

namespace {

// The video drivers that show a picture to a person, in SDL's own order of preference. SDL would fall
// back to its offscreen driver, which runs the intro invisibly: that one (and the dummy) only when the
// user names it in SDL_VIDEODRIVER.
constexpr char kShowingVideoDrivers[] = "x11,wayland,kmsdrm";
constexpr char kNoDisplay[] = "no display: set DISPLAY or WAYLAND_DISPLAY, or run from a desktop session";
constexpr int kWindowedWidth = 800;    // the windowed intro's first size: one screen pixel per pixel
constexpr int kWindowedHeight = 600;
constexpr int32_t kActivatedValue = 1;   // the on value that activation carries

}  // namespace

SdlWindow::~SdlWindow() {
  Destroy();
}

bool SdlWindow::StartVideo() {
  if (videoStarted_ || videoFailed_) {
    return videoStarted_;
  }
  // A background intro stays on the screen, standing still, instead of being minimised.
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  // Closing the window is a close request to the intro, not a quit of SDL's own.
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  const char* chosen = SDL_getenv("SDL_VIDEODRIVER");
  const bool userChose = chosen != nullptr && chosen[0] != '\0';
  if (!userChose) {
    (void)SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, kShowingVideoDrivers, SDL_HINT_OVERRIDE);
  }
  int started = 0;
  {
    // Probing the drivers the user did not name, their libraries complain about every one that is
    // missing (Wayland about XDG_RUNTIME_DIR); the reason we give covers them all.
    const QuietErrorOutput quiet(!userChose);
    started = SDL_InitSubSystem(SDL_INIT_VIDEO);
  }
  if (started != 0) {
    videoFailed_ = true;
    if (userChose) {
      std::snprintf(videoFailure_, sizeof videoFailure_, "SDL_VIDEODRIVER=%s: %s", chosen, SDL_GetError());
    } else {
      std::snprintf(videoFailure_, sizeof videoFailure_, "%s", kNoDisplay);
    }
    return false;
  }
  videoStarted_ = true;
  return true;
}

void SdlWindow::Open(const char* title) {
  SDL_DisplayMode desktop;
  if (window_ != nullptr || !StartVideo() || SDL_GetDesktopDisplayMode(0, &desktop) != 0 || desktop.w <= 0 ||
      desktop.h <= 0) {
    return;   // no window: the screen then fails to open and says so
  }
  // A borderless window over the whole desktop, above the others. The screen makes it full screen when
  // it takes the display. Made for OpenGL where there is OpenGL: SDL's GL renderer would otherwise
  // replace the window by a new one, which the user sees flash.
  Uint32 flags = SDL_WINDOW_BORDERLESS | SDL_WINDOW_HIDDEN | SDL_WINDOW_ALWAYS_ON_TOP;
  int x = 0;
  int y = 0;
  int width = desktop.w;
  int height = desktop.h;
  if (windowed_) {
    // The windowed intro: an ordinary framed window of 800 x 600 that the user may resize and move.
    flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN;
    x = SDL_WINDOWPOS_CENTERED;
    y = SDL_WINDOWPOS_CENTERED;
    width = kWindowedWidth;
    height = kWindowedHeight;
  }
  window_ = SDL_CreateWindow(title, x, y, width, height, flags | SDL_WINDOW_OPENGL);
  if (window_ == nullptr) {
    window_ = SDL_CreateWindow(title, x, y, width, height, flags);
  }
  if (window_ == nullptr) {
    return;
  }
  closed_ = false;
  SDL_ShowWindow(window_);
  SDL_RaiseWindow(window_);
  (void)SDL_SetWindowInputFocus(window_);   // not every window system lets a program take the focus
}

bool SdlWindow::Queue(WindowEventKind kind, int32_t value) {
  if (window_ == nullptr || closed_) {
    return false;   // a closed window gets no events (kClosed is queued by Close itself)
  }
  (void)events_.Push(WindowEvent{kind, value});   // a full ring drops it
  return true;
}

void SdlWindow::PumpEvents() {
  if (!videoStarted_) {
    return;
  }
  const Uint32 ourId = window_ != nullptr ? SDL_GetWindowID(window_) : 0;
  SDL_Event event;
  bool queued = false;
  while (!queued && SDL_PollEvent(&event) == 1) {
    switch (event.type) {
      case SDL_WINDOWEVENT:
        if (event.window.windowID != ourId) {
          break;
        }
        if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
          queued = Queue(WindowEventKind::kActivated, kActivatedValue);
        } else if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
          queued = Queue(WindowEventKind::kDeactivated, 0);
        } else if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
          queued = Queue(WindowEventKind::kCloseAsked, 0);   // the window manager's close (WM_DELETE_WINDOW on X11)
        }
        break;
      case SDL_KEYDOWN:
        if (event.key.windowID == ourId) {
          queued = Queue(event.key.keysym.sym == SDLK_ESCAPE ? WindowEventKind::kEscape : WindowEventKind::kOther, 0);
        }
        break;
      case SDL_QUIT:
        // Only a termination signal (SIGINT, SIGTERM) comes as SDL_QUIT here: close as the user would.
        queued = Queue(WindowEventKind::kCloseAsked, 0);
        break;
      default:
        break;
    }
  }
}

bool SdlWindow::NextEvent(WindowEvent& event) {
  // One more of SDL's events behind those that wait, so that a quit asked for still comes after
  // everything SDL holds.
  PumpEvents();
  return events_.Take(event);
}

void SdlWindow::WaitForEvent(uint32_t milliseconds) {
  if (!events_.Empty()) {
    return;
  }
  if (!videoStarted_) {
    SDL_Delay(milliseconds);
    return;
  }
  // Sleeps on the display connection; any event ends the wait and stays in SDL's queue.
  (void)SDL_WaitEventTimeout(nullptr, static_cast<int>(milliseconds));
}

bool SdlWindow::HasFocus() {
  return videoStarted_ && window_ != nullptr && !closed_ && SDL_GetKeyboardFocus() == window_;
}

void SdlWindow::AskQuit(int32_t exitCode) {
  events_.AskQuit(exitCode);
}

void SdlWindow::Close() {
  if (closed_) {
    return;
  }
  // The window leaves the screen now; SDL's window itself stays until Destroy, after the screen that
  // presents into it has been closed.
  if (window_ != nullptr) {
    SDL_HideWindow(window_);
  }
  (void)events_.Push(WindowEvent{WindowEventKind::kClosed, 0});
  closed_ = true;
}

void SdlWindow::ShowPointer(bool show) {
  if (videoStarted_) {
    (void)SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
  }
}

void SdlWindow::ShowMessage(const char* text, const char* caption) {
  // Every box of this program reports a display failure and the program ends after it. A full-screen
  // window kept on top could cover the box under some window managers: it goes first, and the box
  // stands on its own on the desktop.
  if (window_ != nullptr && !closed_) {
    SDL_HideWindow(window_);
  }
  int shown = -1;
  {
    // Without video the box's own attempts (other display connections, helper programs) fail noisily.
    const QuietErrorOutput quiet(videoFailed_);
    shown = SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption, text, nullptr);
  }
  if (shown != 0) {
    // No box can be shown (no display): say it here, with what is missing when that is known; past a
    // sound device call that may still hang in its quiet stretch.
    std::string line = std::string(caption) + ": " + text;
    if (videoFailed_) line += std::string(" (") + videoFailure_ + ")";
    line += "\n";
    SayOnErrorOutput(line.c_str());
  }
}

uint32_t SdlWindow::Milliseconds() {
  return SDL_GetTicks();
}

void SdlWindow::Sleep(uint32_t milliseconds) {
  SDL_Delay(milliseconds);
}

void SdlWindow::Destroy() {
  if (window_ != nullptr) {
    SDL_DestroyWindow(window_);
    window_ = nullptr;
  }
  closed_ = false;
  events_.Clear();
  if (videoStarted_) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    videoStarted_ = false;
  }
}

}  // namespace zelvo
