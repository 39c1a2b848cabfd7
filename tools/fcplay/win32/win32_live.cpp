// Live playback's pieces on Windows: the console (raw input through SetConsoleMode and
// ReadConsoleInput, the view through the console's terminal sequences, Ctrl-C through
// SetConsoleCtrlHandler) and the DirectSound looping sound with the Win32 stream timing of the platform.
#include <atomic>
#include <csignal>
#include <cstdlib>

#include "platform/win32/win32_api.h"
#include "platform/win32/win32_looping_sound.h"
#include "platform/win32/win32_stream_timing.h"
#include "tools/fcplay/live_platform.h"

#ifndef ENABLE_VIRTUAL_TERMINAL_PROCESSING
#define ENABLE_VIRTUAL_TERMINAL_PROCESSING 0x0004
#endif

namespace zelvo {

namespace {

constexpr char kHideCursor[] = "\x1b[?25l";
constexpr char kShowCursor[] = "\x1b[?25h";
// How long the console's close waits for the loop to give everything back before Windows ends us.
constexpr DWORD kCloseGraceMs = 2000;

// Set by the control handler (on a thread of its own): the quit asked for, and the event that wakes Wait.
std::atomic<int> quitSignal{0};
HANDLE signalEvent = nullptr;
HANDLE leftEvent = nullptr;   // set once the console is given back, for a close that waits on it

BOOL WINAPI OnControl(DWORD type) {
  switch (type) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      quitSignal.store(SIGINT);
      ::SetEvent(signalEvent);
      return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      // The process ends when this returns: first the loop quits and gives the console back.
      quitSignal.store(SIGTERM);
      ::SetEvent(signalEvent);
      ::WaitForSingleObject(leftEvent, kCloseGraceMs);
      return TRUE;
    default:
      return FALSE;
  }
}

// The bytes a terminal sends for a key, so that one decoder reads both systems' keys.
void AppendKey(const KEY_EVENT_RECORD& key, std::vector<uint8_t>& inbox) {
  const bool shift = (key.dwControlKeyState & SHIFT_PRESSED) != 0;
  const char* sequence = nullptr;
  switch (key.wVirtualKeyCode) {
    case VK_UP: sequence = "\x1b[A"; break;
    case VK_DOWN: sequence = "\x1b[B"; break;
    case VK_RIGHT: sequence = shift ? "\x1b[1;2C" : "\x1b[C"; break;
    case VK_LEFT: sequence = shift ? "\x1b[1;2D" : "\x1b[D"; break;
    default: break;
  }
  for (WORD i = 0; i < (key.wRepeatCount == 0 ? 1 : key.wRepeatCount); ++i) {
    if (sequence != nullptr) {
      for (const char* c = sequence; *c != '\0'; ++c) inbox.push_back(static_cast<uint8_t>(*c));
    } else if (key.uChar.AsciiChar != 0) {
      inbox.push_back(static_cast<uint8_t>(key.uChar.AsciiChar));
    }
  }
}

class Win32Console final : public PlaybackConsole {
 public:
  Win32Console() : in_(::GetStdHandle(STD_INPUT_HANDLE)), out_(::GetStdHandle(STD_OUTPUT_HANDLE)) {}
  ~Win32Console() override { Leave(); }
  Win32Console(const Win32Console&) = delete;
  Win32Console& operator=(const Win32Console&) = delete;

  bool ViewIsTerminal() override {
    DWORD mode = 0;
    return ::GetConsoleMode(out_, &mode) != 0;
  }
  bool KeysFromTerminal() override {
    DWORD mode = 0;
    return ::GetConsoleMode(in_, &mode) != 0;
  }

  bool InstallSignals() override {
    signalEvent = ::CreateEventA(nullptr, FALSE, FALSE, nullptr);
    leftEvent = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
    if (signalEvent == nullptr || leftEvent == nullptr) return false;
    return ::SetConsoleCtrlHandler(OnControl, TRUE) != 0;
  }
  void RemoveSignals() override {
    ::SetConsoleCtrlHandler(OnControl, FALSE);
    ::SetEvent(leftEvent);
  }

  void Enter(bool keys) override {
    if (entered_) return;
    entered_ = true;
    keys_ = keys && ::GetConsoleMode(in_, &inMode_) != 0;
    // Key at a time and no echo; Ctrl-C still goes to the control handler (processed input).
    if (keys_) ::SetConsoleMode(in_, (inMode_ & ~DWORD{ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT}) | ENABLE_PROCESSED_INPUT);
    view_ = ::GetConsoleMode(out_, &outMode_) != 0;
    if (view_) {
      ::SetConsoleMode(out_, outMode_ | ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
      Write(kHideCursor);
    }
  }

  void Leave() override {
    if (!entered_) return;
    entered_ = false;
    if (keys_) ::SetConsoleMode(in_, inMode_);
    if (view_) {
      Write(kShowCursor);
      ::SetConsoleMode(out_, outMode_);
    }
    keys_ = false;
    view_ = false;
  }

  bool Entered() const override { return entered_; }

  // D-Bus commands do not exist here: commandsFd is always -1.
  ConsoleWait Wait(int timeoutMs, bool keys, int, std::vector<uint8_t>& inbox) override {
    ConsoleWait seen;
    HANDLE handles[2] = {signalEvent, in_};
    const DWORD count = keys ? 2 : 1;
    const DWORD woken = ::WaitForMultipleObjects(count, handles, FALSE, static_cast<DWORD>(timeoutMs));
    if (woken == WAIT_OBJECT_0) {
      seen.signal = true;
      return seen;
    }
    if (woken != WAIT_OBJECT_0 + 1) return seen;
    // The console's input is signalled by any event (focus, mouse, key up): all are read, keys kept.
    DWORD waiting = 0;
    if (::GetNumberOfConsoleInputEvents(in_, &waiting) == 0) {
      seen.inputClosed = true;
      return seen;
    }
    while (waiting > 0) {
      INPUT_RECORD records[32];
      DWORD read = 0;
      if (::ReadConsoleInputA(in_, records, waiting < 32 ? waiting : 32, &read) == 0 || read == 0) {
        seen.inputClosed = true;
        return seen;
      }
      for (DWORD i = 0; i < read; ++i) {
        if (records[i].EventType == KEY_EVENT && records[i].Event.KeyEvent.bKeyDown) {
          AppendKey(records[i].Event.KeyEvent, inbox);
        }
      }
      waiting -= read;
    }
    seen.input = true;
    return seen;
  }

  PlaybackSignal TakeSignal(int* number) override {
    const int signal = quitSignal.exchange(0);
    if (signal == 0) return PlaybackSignal::kNone;
    *number = signal;
    return PlaybackSignal::kQuit;
  }

  void Suspend() override {}   // no Ctrl-Z in a Windows console

  void Write(const std::string& text) override {
    const char* data = text.data();
    size_t size = text.size();
    while (size > 0) {
      DWORD written = 0;
      const DWORD chunk = size < 65536 ? static_cast<DWORD>(size) : 65536;
      if (::WriteFile(out_, data, chunk, &written, nullptr) == 0 || written == 0) return;
      data += written;
      size -= written;
    }
  }

  size_t Columns() override {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (::GetConsoleScreenBufferInfo(out_, &info) != 0 && info.srWindow.Right > info.srWindow.Left) {
      return static_cast<size_t>(info.srWindow.Right - info.srWindow.Left + 1);
    }
    return 80;
  }
  size_t Rows() override {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (::GetConsoleScreenBufferInfo(out_, &info) != 0 && info.srWindow.Bottom > info.srWindow.Top) {
      return static_cast<size_t>(info.srWindow.Bottom - info.srWindow.Top + 1);
    }
    return 24;
  }

  // The console takes the terminal's escape sequences (virtual terminal processing, asked for on Enter);
  // block characters only where it writes UTF-8.
  ViewStyle Style() override {
    const char* term = std::getenv("TERM");
    return ChooseViewStyle(std::getenv("NO_COLOR") != nullptr, term != nullptr ? term : "xterm",
                           ::GetConsoleOutputCP() == CP_UTF8 ? "UTF-8" : "ANSI");
  }

  // A console program ended by Ctrl-C ends with STATUS_CONTROL_C_EXIT, as cmd.exe expects.
  [[noreturn]] void DieBySignal(int) override { ::ExitProcess(0xC000013A); }

 private:
  HANDLE in_;
  HANDLE out_;
  DWORD inMode_ = 0;
  DWORD outMode_ = 0;
  bool entered_ = false;
  bool keys_ = false;
  bool view_ = false;
};

class DirectSoundDevice final : public PlaybackDevice {
 public:
  bool Open(LiveStream& stream) override { return stream.Open(sound_, timing_); }
  bool Reopen(LiveStream& stream) override { return stream.Reopen(); }

 private:
  Win32LoopingSound sound_;
  Win32StreamTiming timing_;
};

}  // namespace

int PlayLive(const LiveSettings& settings, const LiveModuleLoader& load) {
  Win32Console console;
  DirectSoundDevice device;
  return PlayLiveThrough(settings, load, console, device);
}

}  // namespace zelvo
