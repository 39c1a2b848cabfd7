// The signals of live playback, turned into events the main loop reads from a descriptor it polls
// (a pipe the handlers write to): quit (SIGINT, SIGTERM, SIGHUP), suspend (SIGTSTP), continued
// (SIGCONT) and resized (SIGWINCH). A fatal signal gives the terminal back and then takes its course.
#pragma once

namespace zelvo {

enum class PlaybackSignal { kNone, kQuit, kSuspend, kContinued, kResized };

// Installs the handlers (once per run of live playback); false when the pipe cannot be made.
bool InstallPlaybackSignals();
// Puts back the handlers found before InstallPlaybackSignals and closes the pipe.
void RemovePlaybackSignals();
// The descriptor to poll for reading; -1 when not installed.
int PlaybackSignalFd();
// Takes the next signal that arrived (kNone when none waits); for kQuit, *number is the signal.
PlaybackSignal TakePlaybackSignal(int* number);
// Stops the process as Ctrl-Z asks (the caller has given the terminal back first); returns once it
// is continued, with the handler in place again.
void SuspendSelf();
// Ends the process by signal number as if no handler had been there (the caller has cleaned up), so
// that a shell sees how it ended.
[[noreturn]] void DieBySignal(int number);

}  // namespace zelvo
