// Live playback's pieces on Linux: the POSIX terminal (key-at-a-time mode, the signals through a
// self-pipe, poll) and SDL's sound device, held quiet while it opens.
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>

#include "platform/sdl/quiet_error_output.h"
#include "platform/sdl/sdl_platform.h"
#include "tools/fcplay/live_platform.h"
#include "tools/fcplay/playback_signals.h"
#include "tools/fcplay/raw_terminal.h"

namespace zelvo {

namespace {

class PosixConsole final : public PlaybackConsole {
 public:
  bool ViewIsTerminal() override { return isatty(STDOUT_FILENO) == 1; }
  // Keys only from a terminal whose foreground we are: a player started with & would otherwise be
  // stopped by the terminal as soon as it changed its settings.
  bool KeysFromTerminal() override { return isatty(STDIN_FILENO) == 1 && tcgetpgrp(STDIN_FILENO) == getpgrp(); }
  bool InstallSignals() override { return InstallPlaybackSignals(); }
  void RemoveSignals() override { RemovePlaybackSignals(); }
  void Enter(bool keys) override { terminal_.Enter(keys ? STDIN_FILENO : -1, STDOUT_FILENO); }
  void Leave() override { terminal_.Leave(); }
  bool Entered() const override { return terminal_.Entered(); }

  ConsoleWait Wait(int timeoutMs, bool keys, int commandsFd, std::vector<uint8_t>& inbox) override {
    // A descriptor of -1 is left out by poll.
    pollfd fds[3] = {{PlaybackSignalFd(), POLLIN, 0}, {commandsFd, POLLIN, 0}, {keys ? STDIN_FILENO : -1, POLLIN, 0}};
    ConsoleWait seen;
    if (poll(fds, 3, timeoutMs) <= 0) return seen;
    seen.signal = (fds[0].revents & POLLIN) != 0;
    seen.commands = (fds[1].revents & POLLIN) != 0;
    if (keys && (fds[2].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
      uint8_t bytes[64];
      const ssize_t n = read(STDIN_FILENO, bytes, sizeof bytes);
      if (n <= 0) {
        seen.inputClosed = true;
      } else {
        inbox.insert(inbox.end(), bytes, bytes + n);
        seen.input = true;
      }
    }
    return seen;
  }

  PlaybackSignal TakeSignal(int* number) override { return TakePlaybackSignal(number); }
  void Suspend() override { SuspendSelf(); }

  void Write(const std::string& text) override {
    const char* data = text.data();
    size_t size = text.size();
    while (size > 0) {
      const ssize_t n = write(STDOUT_FILENO, data, size);
      if (n <= 0) return;
      data += n;
      size -= static_cast<size_t>(n);
    }
  }

  size_t Columns() override {
    struct winsize size = {};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
    return 80;
  }
  size_t Rows() override {
    struct winsize size = {};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0) return size.ws_row;
    return 24;
  }

  ViewStyle Style() override {
    std::setlocale(LC_CTYPE, "");   // the character set only: numbers stay as printf writes them in C
    return ChooseViewStyle(std::getenv("NO_COLOR") != nullptr, std::getenv("TERM"), nl_langinfo(CODESET));
  }

  [[noreturn]] void DieBySignal(int number) override { zelvo::DieBySignal(number); }

 private:
  RawTerminal terminal_;
};

class SdlDevice final : public PlaybackDevice {
 public:
  SdlDevice() : platform_(TheSdlPlatform()) {
    platform_.sound.SetCallbackFrames(kSdlQuickCallbackFrames);   // pause and seek within 100 ms
    platform_.sound.SayNothingWithoutDevice();                     // fcplay says its own line
  }
  bool Open(LiveStream& stream) override {
    bool opened = false;
    {
      const QuietErrorOutput quiet;
      opened = stream.Open(platform_.sound, platform_.timing);
    }
    return SpeakAfter(opened);
  }
  bool Reopen(LiveStream& stream) override {
    bool opened = false;
    {
      const QuietErrorOutput quiet;
      opened = stream.Reopen();
    }
    return SpeakAfter(opened);
  }

 private:
  // A device call given up on (a sound server that stopped answering) may hang on in its quiet stretch:
  // fcplay's own messages, from any part of it, must be seen from here on.
  static bool SpeakAfter(bool opened) {
    if (!opened) ErrorOutputBack();
    return opened;
  }

  SdlPlatform& platform_;
};

}  // namespace

int PlayLive(const LiveSettings& settings, const LiveModuleLoader& load) {
  PosixConsole console;
  SdlDevice device;
  return PlayLiveThrough(settings, load, console, device);
}

}  // namespace zelvo
