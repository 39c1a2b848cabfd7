// The two pieces of fcplay's live playback that differ between systems, under the one session of
// live_playback.cpp: the console (the terminal's keys and view, and the signals that quit) and the
// sound device. posix_live.cpp gives them for Linux (a POSIX terminal, SDL's device), win32/win32_live.cpp
// for Windows (the console's raw input, DirectSound).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "player/live_stream.h"
#include "tools/fcplay/live_playback.h"
#include "tools/fcplay/playback_signals.h"
#include "tools/fcplay/terminal_view.h"

namespace zelvo {

// What a wait of the console saw.
struct ConsoleWait {
  bool signal = false;        // a signal waits for TakeSignal
  bool commands = false;      // the commands descriptor is readable (D-Bus commands wait)
  bool input = false;         // bytes were read from the keys (appended to the caller's inbox)
  bool inputClosed = false;   // the keys' end: play on without them
};

class PlaybackConsole {
 public:
  virtual ~PlaybackConsole() = default;

  // True when the status block can be drawn: standard output is a terminal.
  virtual bool ViewIsTerminal() = 0;
  // True when keys can be read: standard input is a terminal of which this process is in front.
  virtual bool KeysFromTerminal() = 0;
  // Routes the quit signals (and the others a system has) to TakeSignal; false when it cannot.
  virtual bool InstallSignals() = 0;
  virtual void RemoveSignals() = 0;
  // Keys one at a time without echo (when keys), the cursor hidden on the view; Leave gives back exactly
  // what Enter found.
  virtual void Enter(bool keys) = 0;
  virtual void Leave() = 0;
  virtual bool Entered() const = 0;
  // Waits at most timeoutMs for a signal, (with keys) a key or (when not -1) the commands descriptor to
  // become readable; the keys' bytes, in a terminal's encoding (arrows as escape sequences), are appended
  // to inbox.
  virtual ConsoleWait Wait(int timeoutMs, bool keys, int commandsFd, std::vector<uint8_t>& inbox) = 0;
  // The next signal that arrived (kNone when none waits); for kQuit, *number is the signal.
  virtual PlaybackSignal TakeSignal(int* number) = 0;
  // Stops the process as Ctrl-Z asks, the console given back first by the caller.
  virtual void Suspend() = 0;
  virtual void Write(const std::string& text) = 0;
  // The view's width in columns and height in lines.
  virtual size_t Columns() = 0;
  virtual size_t Rows() = 0;
  // What the view may use here: colour, attributes, block characters for meters.
  virtual ViewStyle Style() = 0;
  // Ends the process as the quit signal number would have, once everything is given back.
  [[noreturn]] virtual void DieBySignal(int number) = 0;
};

class PlaybackDevice {
 public:
  virtual ~PlaybackDevice() = default;
  // Opens the stream on the default sound device without the sound library's own messages; false when
  // there is none.
  virtual bool Open(LiveStream& stream) = 0;
  // After a loss: the same, once more.
  virtual bool Reopen(LiveStream& stream) = 0;
};

// Plays the playlist as PlayLive says, through the given pieces.
int PlayLiveThrough(const LiveSettings& settings, const LiveModuleLoader& load, PlaybackConsole& console,
                    PlaybackDevice& device);

}  // namespace zelvo
