// The window system on SDL2: the full-screen window, SDL events as window messages, pointer, boxes, clock.
#include "platform/sdl/sdl_window_system.h"

#include <cstdio>
#include <cstring>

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

// The virtual key of a pressed key as Win32 numbers it: letters and digits as their upper-case
// characters, a few named keys, 0 for the rest (the shell reacts to Esc only).
uintptr_t VirtualKey(SDL_Keycode key) {
  if (key == SDLK_ESCAPE) {
    return kVkEscape;
  }
  if (key >= SDLK_a && key <= SDLK_z) {
    return static_cast<uintptr_t>('A' + (key - SDLK_a));
  }
  if (key >= SDLK_0 && key <= SDLK_9) {
    return static_cast<uintptr_t>('0' + (key - SDLK_0));
  }
  switch (key) {
    case SDLK_RETURN: return 0x0D;      // VK_RETURN
    case SDLK_SPACE: return 0x20;       // VK_SPACE
    case SDLK_BACKSPACE: return 0x08;   // VK_BACK
    case SDLK_TAB: return 0x09;         // VK_TAB
    default: return 0;
  }
}

}  // namespace

SdlWindowSystem::~SdlWindowSystem() {
  Close();
}

bool SdlWindowSystem::StartVideo() {
  if (videoStarted_ || videoFailed_) {
    return videoStarted_;
  }
  // A background intro stays on the screen, standing still, instead of being minimised.
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  // Closing the window is a message to the window procedure, not a quit of SDL's own.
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

void SdlWindowSystem::RegisterClassExA(const char* /*className*/, WindowProcedure procedure, void* context) {
  procedure_ = procedure;
  procedureContext_ = context;
}

int32_t SdlWindowSystem::GetSystemMetrics(int32_t index) {
  SDL_DisplayMode mode;
  if (!StartVideo() || SDL_GetDesktopDisplayMode(0, &mode) != 0) {
    return 0;
  }
  if (index == kSmCxScreen) {
    return mode.w;
  }
  if (index == kSmCyScreen) {
    return mode.h;
  }
  return 0;
}

WindowHandle SdlWindowSystem::CreateWindowExA(const char* /*className*/, const char* title, int32_t x, int32_t y,
                                              int32_t width, int32_t height) {
  if (window_ != nullptr || procedure_ == nullptr || width <= 0 || height <= 0 || !StartVideo()) {
    return nullptr;
  }
  // A borderless popup over the whole desktop, above the others; shown by ShowWindow. The display
  // makes it full screen when it takes the screen. Made for OpenGL where there is OpenGL: SDL's GL
  // renderer would otherwise replace the window by a new one, which the user sees flash.
  Uint32 flags = SDL_WINDOW_BORDERLESS | SDL_WINDOW_HIDDEN | SDL_WINDOW_ALWAYS_ON_TOP;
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
  windowDestroyed_ = false;
  return window_;
}

bool SdlWindowSystem::OurWindow(WindowHandle window) const {
  return window != nullptr && window == window_ && !windowDestroyed_;
}

void SdlWindowSystem::ShowWindow(WindowHandle window, int32_t /*showCommand*/) {
  if (OurWindow(window)) {
    SDL_ShowWindow(window_);
  }
}

void SdlWindowSystem::SetFocus(WindowHandle window) {
  if (OurWindow(window)) {
    SDL_RaiseWindow(window_);
    (void)SDL_SetWindowInputFocus(window_);   // not every window system lets a program take the focus
  }
}

WindowHandle SdlWindowSystem::GetFocus() {
  SDL_Window* focus = videoStarted_ ? SDL_GetKeyboardFocus() : nullptr;
  return OurWindow(focus) ? focus : nullptr;
}

WindowHandle SdlWindowSystem::GetForegroundWindow() {
  // SDL sees no other application's windows: the foreground is ours when we hold the focus.
  return GetFocus();
}

void SdlWindowSystem::Queue(uint32_t message, uintptr_t wParam) {
  if (queueCount_ == kQueueSize || windowDestroyed_ || window_ == nullptr) {
    return;
  }
  queue_[(queueHead_ + queueCount_) % kQueueSize] = WindowMessage{window_, message, wParam, 0};
  ++queueCount_;
}

void SdlWindowSystem::PumpEvents() {
  if (!videoStarted_) {
    return;
  }
  const Uint32 ourId = window_ != nullptr ? SDL_GetWindowID(window_) : 0;
  SDL_Event event;
  while (queueCount_ == 0 && SDL_PollEvent(&event) == 1) {
    switch (event.type) {
      case SDL_WINDOWEVENT:
        if (event.window.windowID != ourId) {
          break;
        }
        if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
          Queue(kWmActivateApp, 1);
        } else if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
          Queue(kWmActivateApp, 0);
        } else if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
          Queue(kWmClose, 0);   // the window manager's close (WM_DELETE_WINDOW on X11)
        }
        break;
      case SDL_KEYDOWN:
        if (event.key.windowID == ourId) {
          Queue(kWmKeyDown, VirtualKey(event.key.keysym.sym));
        }
        break;
      case SDL_QUIT:
        // Only a termination signal (SIGINT, SIGTERM) comes as SDL_QUIT here: close as the user would.
        Queue(kWmClose, 0);
        break;
      default:
        break;
    }
  }
}

bool SdlWindowSystem::PeekMessageA(WindowMessage& message) {
  if (queueCount_ == 0) {
    PumpEvents();
  }
  if (queueCount_ > 0) {
    message = queue_[queueHead_];
    queueHead_ = (queueHead_ + 1) % kQueueSize;
    --queueCount_;
    return true;
  }
  if (quitPosted_) {
    quitPosted_ = false;   // one WM_QUIT per PostQuitMessage, as Win32 takes its quit flag
    message = WindowMessage{nullptr, kWmQuit, static_cast<uintptr_t>(static_cast<uint32_t>(quitCode_)), 0};
    return true;
  }
  return false;
}

void SdlWindowSystem::TranslateMessage(const WindowMessage& /*message*/) {}

intptr_t SdlWindowSystem::DispatchMessageA(const WindowMessage& message) {
  if (procedure_ == nullptr || message.hwnd == nullptr || message.hwnd != window_) {
    return 0;
  }
  return procedure_(procedureContext_, message.hwnd, message.message, message.wParam, message.lParam);
}

intptr_t SdlWindowSystem::DefWindowProcA(WindowHandle /*window*/, uint32_t /*message*/, uintptr_t /*wParam*/,
                                         intptr_t /*lParam*/) {
  return 0;
}

void SdlWindowSystem::PostQuitMessage(int32_t exitCode) {
  quitPosted_ = true;
  quitCode_ = exitCode;
}

void SdlWindowSystem::DestroyWindow(WindowHandle window) {
  if (!OurWindow(window)) {
    return;
  }
  // The window leaves the screen now; SDL's window itself stays until Close, after the display that
  // presents into it has been released.
  SDL_HideWindow(window_);
  windowDestroyed_ = true;
  queueCount_ = 0;
  if (procedure_ != nullptr) {
    (void)procedure_(procedureContext_, window, kWmDestroy, 0, 0);
  }
}

void SdlWindowSystem::WaitMessage(uint32_t milliseconds) {
  if (queueCount_ > 0 || quitPosted_) {
    return;
  }
  if (!videoStarted_) {
    SDL_Delay(milliseconds);
    return;
  }
  // Sleeps on the display connection; any event ends the wait and stays in SDL's queue.
  (void)SDL_WaitEventTimeout(nullptr, static_cast<int>(milliseconds));
}

int32_t SdlWindowSystem::ShowCursor(bool show) {
  cursorCount_ += show ? 1 : -1;
  if (videoStarted_) {
    (void)SDL_ShowCursor(cursorCount_ >= 0 ? SDL_ENABLE : SDL_DISABLE);
  }
  return cursorCount_;
}

int32_t SdlWindowSystem::MessageBoxA(WindowHandle owner, const char* text, const char* caption, uint32_t /*type*/) {
  // Every box of this program reports a display failure and the program ends after it. A full-screen
  // window kept on top could cover the box under some window managers: it goes first, and the box
  // stands on its own on the desktop.
  if (OurWindow(owner)) {
    SDL_HideWindow(window_);
  }
  int shown = -1;
  {
    // Without video the box's own attempts (other display connections, helper programs) fail noisily.
    const QuietErrorOutput quiet(videoFailed_);
    shown = SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption, text, nullptr);
  }
  if (shown != 0) {
    // No box can be shown (no display): say it here, with what is missing when that is known.
    if (videoFailed_) {
      std::fprintf(stderr, "%s: %s (%s)\n", caption, text, videoFailure_);
    } else {
      std::fprintf(stderr, "%s: %s\n", caption, text);
    }
  }
  return 1;   // IDOK
}

uint32_t SdlWindowSystem::GetTickCount() {
  return SDL_GetTicks();
}

void SdlWindowSystem::Sleep(uint32_t milliseconds) {
  SDL_Delay(milliseconds);
}

void SdlWindowSystem::Close() {
  if (window_ != nullptr) {
    SDL_DestroyWindow(window_);
    window_ = nullptr;
  }
  if (videoStarted_) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    videoStarted_ = false;
  }
}

}  // namespace zelvo
