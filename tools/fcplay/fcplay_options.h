// fcplay's command line: the options record, its parsing (CLI11) with one-line usage errors, and the
// settings that every way of playing (a render, live playback) takes from it, so that both sound alike.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "player/song_player.h"

namespace zelvo::fcplay {

constexpr int kExitOk = 0;
constexpr int kExitRejected = 1;   // a rejected module, a file that cannot be read or written
constexpr int kExitUsage = 2;

constexpr uint64_t kTicksPerSecond = 50;

struct FcplayOptions {
  std::vector<std::string> modules;   // the playlist; empty: the intro's own song
  // Playing
  uint32_t loops = 1;                 // passes; 0 = until stopped (live playback only)
  bool haveStart = false;
  uint32_t startStep = 0;             // --start: the sequence step to begin at
  double fadeSeconds = 0;
  uint64_t ticks = 0;                 // --ticks / --seconds: exactly this many ticks (wins over loops)
  bool introStart = false;            // the intro's 400 ms of silence in front
  bool watch = false;                 // live: rebuild a source folder when a file of it changes
  bool shuffle = false;               // live: the playlist in a random order (a new one each round)
  bool repeatList = false;            // live: the playlist again from its start after its end
  bool noMpris = false;               // live: no MPRIS interface on the session bus
  std::string view = "pattern";       // live in a terminal: the pattern view (where it fits) or the compact block
  // Sound
  uint32_t stereoPercent = 100;
  OutputFilter filter = OutputFilter::kNone;
  bool led = false;
  double gainDb = 0;
  uint8_t muteMask = 0;               // --mute and --solo together
  bool normalize = false;             // --normalize: the gain that brings the render to normalizeLufs
  double normalizeLufs = -18;
  // Tags and loudness
  std::string title;                  // --title: TITLE instead of the module's file name
  std::vector<std::pair<std::string, std::string>> tags;   // --tag KEY=VALUE, keys in upper case
  bool replayGain = false;
  bool loopTags = false;              // LOOPSTART / LOOPLENGTH (a smpl chunk in WAV)
  // Output
  std::string renderPath;             // a file, "-" (a WAV stream on stdout), or a directory ending in "/"
  std::string format = "wav";         // the kind of file for a directory render
  bool stems = false;
  double quality = 5;                 // Ogg Vorbis quality, 0..10
  unsigned jobs = 0;                  // 0: the number of cores
  std::string exportPath;
  bool introLoopSplit = false;        // FILE-intro.EXT and FILE-loop.EXT
  bool splitSteps = false;            // FILE-step00.EXT ... one per sequence step
  bool cue = false;                   // FILE.cue with a TRACK per sequence step
  // Information
  bool info = false;
  bool json = false;
  bool loudness = false;              // with --info: integrated loudness and true peak of one pass
  bool quiet = false;
  bool help = false;
  bool version = false;
};

// Parses the command line. Returns -1 when the program is to go on, otherwise the exit code: 0 after
// printing --help or --version, kExitUsage after a one-line usage error on stderr.
int ParseFcplayOptions(int argc, char** argv, FcplayOptions& options);

// True when the command line asks for no render, no information and no export: live playback.
bool WantsLivePlayback(const FcplayOptions& options);

// The sound options and the length the options give; passTicks is the song's pass (for --start with
// --ticks the length counts from the start step).
SoundOptions SoundOptionsFrom(const FcplayOptions& options);
SongLength SongLengthFrom(const FcplayOptions& options, const SongPlayer& player);

// Applies options to a loaded player: sound options, length, and the seek of --start.
void ConfigurePlayer(SongPlayer& player, const FcplayOptions& options);

// True when the command line asks for tags that a WAV file carries only on request (its default bytes stay
// those of a plain WAV file): --title, --tag, --replaygain or --loop-tags.
bool WantsWavTags(const FcplayOptions& options);

// Silent frames that --intro-start puts in front of the song (0 without it).
uint64_t IntroSilentFrames(const FcplayOptions& options);

}  // namespace zelvo::fcplay
