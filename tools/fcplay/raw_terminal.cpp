// Key-at-a-time terminal mode and its exact restoration.
#include "tools/fcplay/raw_terminal.h"

#include <termios.h>
#include <unistd.h>

#include <csignal>

namespace zelvo {

namespace {

// What Leave gives back, kept where a signal handler can reach it: the saved settings are complete
// before the descriptor that tells a handler to use them is set.
struct termios savedSettings;
volatile sig_atomic_t keysFdSaved = -1;     // >= 0 while the terminal is in key-at-a-time mode
volatile sig_atomic_t viewFdSaved = -1;     // >= 0 while the cursor is hidden there

constexpr char kHideCursor[] = "\x1b[?25l";
constexpr char kShowCursor[] = "\x1b[?25h";

void WriteAll(int fd, const char* text, size_t size) {
  while (size > 0) {
    const ssize_t n = write(fd, text, size);
    if (n <= 0) return;   // a terminal that has gone (SIGHUP) takes nothing more
    text += n;
    size -= static_cast<size_t>(n);
  }
}

// Async-signal-safe: tcsetattr and write only.
void Restore() {
  const int keysFd = keysFdSaved;
  if (keysFd >= 0) {
    keysFdSaved = -1;
    tcsetattr(keysFd, TCSANOW, &savedSettings);
  }
  const int viewFd = viewFdSaved;
  if (viewFd >= 0) {
    viewFdSaved = -1;
    WriteAll(viewFd, kShowCursor, sizeof kShowCursor - 1);
  }
}

}  // namespace

bool RawTerminal::Enter(int keysFd, int viewFd) {
  Leave();
  bool keys = false;
  if (isatty(keysFd) == 1 && tcgetattr(keysFd, &savedSettings) == 0) {
    struct termios raw = savedSettings;
    // Bytes as typed, without echo; ISIG stays, so Ctrl-C, Ctrl-Z and Ctrl-\ still send their signals.
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    keysFdSaved = keysFd;
    if (tcsetattr(keysFd, TCSANOW, &raw) == 0) {
      keys = true;
    } else {
      keysFdSaved = -1;
    }
  }
  if (isatty(viewFd) == 1) {
    viewFdSaved = viewFd;
    WriteAll(viewFd, kHideCursor, sizeof kHideCursor - 1);
  }
  entered_ = true;
  return keys;
}

void RawTerminal::Leave() {
  if (!entered_) return;
  entered_ = false;
  Restore();
}

void RawTerminal::LeaveFromSignal() { Restore(); }

}  // namespace zelvo
