// fcplay's live playback: each module of a playlist in turn through the default sound device, with a
// status block and keys in a terminal, one line per module to a pipe, nothing with --quiet.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "player/song_player.h"

namespace zelvo {

struct LiveSettings {
  size_t moduleCount = 1;       // modules in the playlist
  uint32_t loops = 1;           // passes each module plays, for the view; 0: until stopped
  uint8_t muteMask = 0;         // the voices muted from the start (--mute, --solo)
  uint32_t stereoPercent = 100;  // where the keys s, f and l start (--stereo, --filter, --led)
  OutputFilter filter = OutputFilter::kNone;
  bool led = false;
  bool introStart = false;      // the intro's 400 ms of silence in front of each module
  bool quiet = false;           // nothing on standard output
  bool compactView = false;     // --view compact: the compact block even where the pattern view fits
  bool repeatList = false;      // after the last entry, the first again (while a round plays anything)
  bool mpris = true;            // the MPRIS interface on the session bus (--no-mpris: none)
  std::function<void()> newRound;   // called before each round after the first (--shuffle's new order)
  // --watch: true when playlist entry index has changed since it was last loaded; it is then loaded
  // again and plays on from the sequence step being heard. Empty: nothing is watched.
  std::function<bool(size_t index)> changed;
};

// Loads playlist entry index into player with every option applied (sound, length, start step), names
// it for the view and hands over the module's bytes (for the pattern view); prints its own one-line
// error and returns false when the module cannot be read or is rejected.
using LiveModuleLoader =
    std::function<bool(size_t index, SongPlayer& player, std::string& name, std::vector<uint8_t>& image)>;

// The message when no sound device opens.
inline constexpr const char* kNoSoundDevice = "no sound device; --render FILE writes the sound to a file";

// Plays the playlist. Returns the exit code: 0, or 1 when no sound device opened (after the one line)
// or a module was skipped. A quit by signal (Ctrl-C, SIGTERM, SIGHUP) ends the process by that signal
// once the terminal and the sound device are given back.
int PlayLive(const LiveSettings& settings, const LiveModuleLoader& load);

}  // namespace zelvo
