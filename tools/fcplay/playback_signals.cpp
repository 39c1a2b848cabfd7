// Signal handlers of live playback: a self-pipe for the main loop, and the terminal's restoration on
// a fatal signal.
#include "tools/fcplay/playback_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>

#include "tools/fcplay/raw_terminal.h"

namespace zelvo {

namespace {

constexpr int kRoutedSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGTSTP, SIGCONT, SIGWINCH};
constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGQUIT};
constexpr int kMaxSignal = 65;

int pipeFds[2] = {-1, -1};
struct sigaction previous[kMaxSignal];
bool installed = false;

void RouteSignal(int number) {
  const int saved = errno;
  const unsigned char byte = static_cast<unsigned char>(number);
  // A full pipe drops the byte: the loop has many events waiting already.
  [[maybe_unused]] const ssize_t n = write(pipeFds[1], &byte, 1);
  errno = saved;
}

void FatalSignal(int number, siginfo_t* info, void* /*context*/) {
  RawTerminal::LeaveFromSignal();
  // The handler found before (the default, or a sanitizer's report) takes over: a fault returns and
  // happens again into it; a signal sent by another process is sent again.
  sigaction(number, &previous[number], nullptr);
  if (info == nullptr || info->si_code <= 0) raise(number);
}

// Sets handler for number; what was there before goes to *before (null: not kept).
void Install(int number, void (*handler)(int), struct sigaction* before) {
  struct sigaction action = {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(number, &action, before);
}

}  // namespace

bool InstallPlaybackSignals() {
  if (installed) return true;
  if (pipe(pipeFds) != 0) return false;
  for (int fd : pipeFds) {
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    fcntl(fd, F_SETFD, FD_CLOEXEC);
  }
  for (int number : kRoutedSignals) Install(number, RouteSignal, &previous[number]);
  for (int number : kFatalSignals) {
    struct sigaction action = {};
    action.sa_sigaction = FatalSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_SIGINFO | SA_NODEFER;
    sigaction(number, &action, &previous[number]);
  }
  installed = true;
  return true;
}

void RemovePlaybackSignals() {
  if (!installed) return;
  for (int number : kRoutedSignals) sigaction(number, &previous[number], nullptr);
  for (int number : kFatalSignals) sigaction(number, &previous[number], nullptr);
  close(pipeFds[0]);
  close(pipeFds[1]);
  pipeFds[0] = pipeFds[1] = -1;
  installed = false;
}

int PlaybackSignalFd() { return pipeFds[0]; }

PlaybackSignal TakePlaybackSignal(int* number) {
  unsigned char byte = 0;
  if (pipeFds[0] < 0 || read(pipeFds[0], &byte, 1) != 1) return PlaybackSignal::kNone;
  if (number != nullptr) *number = byte;
  switch (byte) {
    case SIGINT:
    case SIGTERM:
    case SIGHUP: return PlaybackSignal::kQuit;
    case SIGTSTP: return PlaybackSignal::kSuspend;
    case SIGCONT: return PlaybackSignal::kContinued;
    case SIGWINCH: return PlaybackSignal::kResized;
    default: return PlaybackSignal::kNone;
  }
}

void SuspendSelf() {
  signal(SIGTSTP, SIG_DFL);
  raise(SIGTSTP);   // stops here until SIGCONT
  Install(SIGTSTP, RouteSignal, nullptr);
  // The SIGCONT that woke us is in the pipe too; the caller treats a continue as a redraw anyway.
}

void DieBySignal(int number) {
  signal(number, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, number);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(number);
  std::_Exit(128 + number);
}

}  // namespace zelvo
