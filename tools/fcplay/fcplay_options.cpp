// fcplay's command line through CLI11: options grouped by topic, every default stated, and every
// mistake reported on one line with exit code 2.
#include "tools/fcplay/fcplay_options.h"

#include <CLI/CLI.hpp>

#include <cmath>
#include <cstdio>
#include <string_view>

#include "tools/fcplay/render_file.h"

namespace zelvo::fcplay {

namespace {

// 44100 frames per second times a 20 ms tick gives 882 frames per tick; SongLengthFrom and
// IntroSilentFrames count in these.
constexpr uint32_t kFramesPerTick = 882;
constexpr uint32_t kFramesPerSecond = 44100;

bool EndsWith(const std::string& text, std::string_view suffix) {
  // The size test comes first because text.size() - suffix.size() would wrap around for a text
  // shorter than the suffix.
  return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// "0,2" -> bits 0 and 2; false on anything but voices 0..3 separated by commas.
bool ParseVoiceList(const std::string& text, uint8_t& mask) {
  // The mask is cleared even on failure, so a rejected list leaves no bits behind.
  mask = 0;
  if (text.empty()) return false;
  // The parser alternates between expecting a digit 0 to 3 and a comma. "0,2" sets bits 0 and 2
  // (mask 5). "01", ",1" and "4" fail, and "0,0" is accepted with the bit simply set twice.
  bool expectVoice = true;
  for (const char c : text) {
    if (expectVoice && c >= '0' && c <= '3') {
      mask = static_cast<uint8_t>(mask | (1u << (c - '0')));
      expectVoice = false;
    } else if (!expectVoice && c == ',') {
      expectVoice = true;
    } else {
      return false;
    }
  }
  // A list that ends on a comma ("0,") leaves expectVoice true and is rejected.
  return !expectVoice;
}

// Check throws this and the second try block catches it, so every validation failure ends in
// ReportUsage with exit code kExitUsage.
struct UsageError {
  std::string message;
};

void Check(bool ok, const std::string& message) {
  if (!ok) throw UsageError{message};
}

int ReportUsage(const std::string& message) {
  std::fprintf(stderr, "fcplay: %s (try --help)\n", message.c_str());
  return kExitUsage;
}

// The parts of a CLI11 message up to its first line break, so that every error is one line.
std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

}  // namespace

// Returns -1 when parsing succeeded and the caller should go on, kExitOk after --help or
// --version, and kExitUsage after a mistake; Run acts on any value of 0 or more.
int ParseFcplayOptions(int argc, char** argv, FcplayOptions& options) {
  CLI::App app{"Plays and renders Future Composer 1.4 (FC14) modules; without MODULE, the intro's own song.",
               "fcplay"};
  // The same options on every system: CLI11 would take "/name" for an option on Windows, where that is
  // also how a path can start.
  app.allow_windows_style_options(false);
  app.set_help_flag("-h,--help", "show this help");
  app.set_version_flag("--version", "fcplay (Zelvo!) " ZELVO_VERSION, "print the version");
  app.footer(
      "Keys while playing in a terminal: space pause / play on; Left, Right the previous / next sequence\n"
      "step; , . (or shift+Left, shift+Right) 5 seconds back / on; Up, Down volume; n, p the next /\n"
      "previous module; 1-4 mute a voice; s stereo (100, 50, 0); f filter (none, a500, a1200); l the LED\n"
      "filter; v the pattern view / the compact block; q or Esc quit.\n"
      "A rejected module in a playlist is reported and skipped.\n"
      "Exit status: 0 success, 1 a module that is rejected or a file that cannot be read or written,\n"
      "2 bad usage.");
  app.get_formatter()->column_width(30);

  // Numbers, lists and kinds are collected as plain strings and checked after CLI11 has parsed
  // them, so each mistake gets its own one-line message below.
  std::string start;
  std::string fade;
  std::string ticks;
  std::string seconds;
  // The filter defaults to "none", so the filter check below passes when --filter is not given.
  std::string filter = "none";
  std::string mute;
  std::string solo;
  std::string gain;
  std::string stereo;
  std::string quality;
  std::string loops;
  std::string jobs;
  std::string normalize;
  std::vector<std::string> tagTexts;

  app.add_option("MODULE", options.modules,
                 "FC14 modules, source folders as fc14-build writes them, or M3U playlists (.m3u, .m3u8) of them, "
                 "to play or render in turn (default: the intro's song)")
      ->group("Playing");
  const char* playing = "Playing";
  app.add_option("--loops", loops, "passes through the song's sequence (default 1; 0 = until stopped, live only)")
      ->type_name("N")->group(playing);
  app.add_option("--start", start, "begin at sequence step STEP (default 0)")->type_name("STEP")->group(playing);
  app.add_option("--fade", fade, "fade out over the last S seconds (default 0: no fade)")
      ->type_name("S")->group(playing);
  auto* ticksOption = app.add_option("--ticks", ticks, "play N ticks of 20 ms (wins over --loops)")
                          ->type_name("N")->group(playing);
  auto* secondsOption =
      app.add_option("--seconds", seconds, "play S seconds, rounded up to whole ticks (wins over --loops)")
          ->type_name("S")->group(playing);
  // Giving both --ticks and --seconds makes CLI11 throw a ParseError, which is reported like any
  // other usage mistake.
  ticksOption->excludes(secondsOption);
  app.add_flag("--intro-start", options.introStart, "begin with the intro's 400 ms of silence (default off)")
      ->group(playing);
  app.add_flag("--watch", options.watch,
               "live, with source folders (fc14-build's text form) as MODULE: rebuild whenever a file of the "
               "folder changes and play on from the same sequence step (default off)")
      ->group(playing);
  app.add_flag("--shuffle", options.shuffle, "live: play the modules in a random order, a new one each round "
                                             "(default off)")
      ->group(playing);
  app.add_flag("--repeat-list", options.repeatList, "live: after the last module, play the list again (default off)")
      ->group(playing);
  app.add_flag("--no-mpris", options.noMpris,
               "live: offer no MPRIS interface (org.mpris.MediaPlayer2.fcplay) on the session bus for media keys "
               "(default: offered where there is a session bus)")
      ->group(playing);
  app.add_option("--view", options.view,
                 "live in a terminal: pattern (the song's rows around the one heard, where the terminal has 80 "
                 "x 24 or more; default) or compact (the short status block)")
      ->type_name("KIND")->group(playing);

  const char* sound = "Sound";
  app.add_option("--stereo", stereo, "stereo separation, 0 (mono) to 100 (Paula's hard left/right; default)")
      ->type_name("PERCENT")->group(sound);
  app.add_option("--filter", filter, "the Amiga's output filter: none (default), a500 or a1200")
      ->type_name("KIND")->group(sound);
  app.add_flag("--led", options.led, "add the LED filter (3.1 kHz low-pass; default off)")->group(sound);
  app.add_option("--gain", gain, "gain in dB, -96 to 24 in steps of 0.1 (default 0); clipping is counted")
      ->type_name("DB")->group(sound);
  app.add_option("--mute", mute, "silence voices, e.g. 0,3 (default none)")->type_name("LIST")->group(sound);
  app.add_option("--solo", solo, "hear only these voices, e.g. 1 (default all)")->type_name("LIST")->group(sound);
  app.add_option("--normalize", normalize,
                 "with --render: the gain that brings the render to LUFS integrated loudness (EBU R128; "
                 "instead of --gain; default off)")
      ->type_name("LUFS")->group(sound);

  const char* tagging = "Tags and loudness";
  app.add_option("--title", options.title, "TITLE tag (default: the module's file name without its extension)")
      ->type_name("TEXT")->group(tagging);
  app.add_option("--tag", tagTexts, "one more tag, e.g. ARTIST=Someone (repeatable; default none)")
      ->type_name("KEY=VALUE")->allow_extra_args(false)->group(tagging);
  app.add_flag("--replaygain", options.replayGain,
               "add REPLAYGAIN_TRACK_GAIN (to -18 LUFS) and REPLAYGAIN_TRACK_PEAK (default off)")
      ->group(tagging);
  app.add_flag("--loop-tags", options.loopTags,
               "mark the second pass as the loop: LOOPSTART and LOOPLENGTH in frames, a smpl chunk in WAV "
               "(default off)")
      ->group(tagging);

  const char* output = "Output";
  app.add_option("--render", options.renderPath,
                 "write to FILE (.wav .flac .ogg .raw), - (WAV on stdout) or DIR/ (a file per module)")
      ->type_name("FILE")->group(output);
  app.add_option("--format", options.format, "kind of file for --render DIR/: wav (default), flac, ogg, raw")
      ->type_name("KIND")->group(output);
  app.add_flag("--stems", options.stems, "one file per voice: FILE-voice0.EXT .. FILE-voice3.EXT (default off)")
      ->group(output);
  app.add_option("--quality", quality, "Ogg Vorbis quality, 0 to 10 (default 5)")->type_name("Q")->group(output);
  app.add_option("--jobs", jobs, "modules rendered at once for --render DIR/ (default: the number of cores)")
      ->type_name("N")->group(output);
  app.add_flag("--intro-loop-split", options.introLoopSplit,
               "write FILE-intro.EXT (up to the second pass) and FILE-loop.EXT (one pass from it) (default off)")
      ->group(output);
  app.add_flag("--split-steps", options.splitSteps,
               "one file per sequence step: FILE-step00.EXT, FILE-step01.EXT ... (default off)")
      ->group(output);
  app.add_flag("--cue", options.cue, "write FILE.cue beside FILE, a TRACK per sequence step (default off)")
      ->group(output);
  app.add_option("--export-module", options.exportPath, "write the intro's song as an FC14 file")
      ->type_name("FILE")->group(output);

  const char* information = "Information";
  app.add_flag("--info", options.info, "print what each module holds and the length of one pass")
      ->group(information);
  app.add_flag("--json", options.json, "with --info: one JSON object per module")->group(information);
  app.add_flag("--loudness", options.loudness,
               "with --info: the integrated loudness (LUFS) and true peak (dBTP) of one pass")
      ->group(information);
  app.add_flag("-q,--quiet", options.quiet, "print nothing but errors (no progress bar, no notes)")
      ->group(information);
  // Options that take no value are flags; disabling flag override makes CLI11 reject forms such as
  // --info=yes.
  for (CLI::Option* option : app.get_options()) {
    if (option->get_expected_max() == 0) option->disable_flag_override();   // no --info=yes
  }

  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    std::fputs(app.help().c_str(), stdout);
    options.help = true;
    return kExitOk;
  } catch (const CLI::CallForVersion&) {
    std::printf("fcplay (Zelvo!) %s\n", ZELVO_VERSION);
    options.version = true;
    return kExitOk;
  } catch (const CLI::ParseError& error) {
    return ReportUsage(FirstLine(error.what()));
  }

  try {
    // Only digits are accepted, at most 10 of them, so stoull cannot overflow a 64-bit value;
    // signs, spaces and an empty text fail, and "007" reads as 7.
    auto wholeNumber = [](const std::string& text, uint64_t max, uint64_t& value) {
      if (text.empty() || text.size() > 10 || text.find_first_not_of("0123456789") != std::string::npos) {
        return false;
      }
      value = std::stoull(text);
      return value <= max;
    };
    auto realNumber = [](const std::string& text, double& value) {
      // The character filter keeps out "inf", "nan", exponents and hex. stod throws on "-" or "."
      // alone, and used == size rejects texts such as "1.2.3" or "1-2".
      if (text.empty() || text.find_first_not_of("0123456789.-") != std::string::npos) return false;
      size_t used = 0;
      try {
        value = std::stod(text, &used);
      } catch (const std::exception&) {
        return false;
      }
      return used == text.size() && std::isfinite(value);
    };
    uint64_t value = 0;
    double real = 0;
    // Each value is checked only when it was given; otherwise the default already in options
    // stays.
    if (!loops.empty()) {
      // A loops value of 0 means playing until stopped, which the render checks below reject
      // outside live playback.
      Check(wholeNumber(loops, 1000000, value), "--loops needs a whole number from 0 to 1000000");
      options.loops = static_cast<uint32_t>(value);
    }
    if (!start.empty()) {
      Check(wholeNumber(start, 255, value), "--start needs a sequence step from 0 to 255");
      options.haveStart = true;
      options.startStep = static_cast<uint32_t>(value);
    }
    if (!fade.empty()) {
      Check(realNumber(fade, real) && real >= 0 && real <= 36000, "--fade needs seconds from 0 to 36000");
      options.fadeSeconds = real;
    }
    if (!ticks.empty()) {
      Check(wholeNumber(ticks, 999999999, value) && value > 0, "--ticks needs a whole number from 1 to 999999999");
      options.ticks = value;
    }
    if (!seconds.empty()) {
      Check(realNumber(seconds, real) && real > 0 && real <= 1e7, "--seconds needs a positive number of seconds");
      // Seconds become whole ticks rounded up. Subtracting 1e-9 keeps a product that should be
      // whole but lands a hair above it from gaining an extra tick.
      options.ticks = static_cast<uint64_t>(std::ceil(real * kTicksPerSecond - 1e-9));
      // A tiny positive value such as 1e-12 can round to 0 ticks, so at least one tick is played.
      if (options.ticks == 0) options.ticks = 1;
    }
    if (!stereo.empty()) {
      Check(wholeNumber(stereo, 100, value), "--stereo needs a percentage from 0 to 100");
      options.stereoPercent = static_cast<uint32_t>(value);
    }
    // This is checked whether or not --view was given, so the default in options must be one of
    // the two kinds.
    Check(options.view == "pattern" || options.view == "compact", "--view takes pattern or compact");
    if (filter == "none") {
      options.filter = OutputFilter::kNone;
    } else if (filter == "a500") {
      options.filter = OutputFilter::kA500;
    } else if (filter == "a1200") {
      options.filter = OutputFilter::kA1200;
    } else {
      Check(false, "--filter takes none, a500 or a1200");
    }
    if (!gain.empty()) {
      Check(realNumber(gain, real) && real >= -96 && real <= 24, "--gain needs decibels from -96 to 24");
      options.gainDb = real;
    }
    uint8_t voices = 0;
    // The mute list sets the mask directly.
    if (!mute.empty()) {
      Check(ParseVoiceList(mute, voices), "--mute needs voices 0 to 3 separated by commas, e.g. 0,3");
      options.muteMask = voices;
    }
    if (!solo.empty()) {
      Check(ParseVoiceList(solo, voices), "--solo needs voices 0 to 3 separated by commas, e.g. 1");
      // Solo mutes every voice not listed, on top of any --mute: --solo 1 gives voices = 0b0010,
      // and ~voices & 0xF = 0b1101 mutes voices 0, 2 and 3. ParseVoiceList resets `voices`, so the
      // --mute value does not leak in.
      options.muteMask = static_cast<uint8_t>(options.muteMask | (~voices & 0xF));
    }
    if (!quality.empty()) {
      Check(realNumber(quality, real) && real >= 0 && real <= 10, "--quality needs a number from 0 to 10");
      options.quality = real;
    }
    if (!jobs.empty()) {
      Check(wholeNumber(jobs, 256, value) && value > 0, "--jobs needs a whole number from 1 to 256");
      options.jobs = static_cast<unsigned>(value);
    }
    if (!normalize.empty()) {
      Check(realNumber(normalize, real) && real >= -70 && real <= 0,
            "--normalize needs an integrated loudness in LUFS from -70 to 0");
      // --normalize computes the gain itself, so an explicit --gain is refused rather than
      // silently overridden.
      Check(gain.empty(), "--normalize sets the gain itself: give it or --gain, not both");
      options.normalize = true;
      options.normalizeLufs = real;
    }
    for (const std::string& text : tagTexts) {
      const size_t equals = text.find('=');
      // The key is the text before the first '='. Without an '=' the key is empty and rejected, so
      // the value substring below never starts from npos + 1.
      std::string key = text.substr(0, equals == std::string::npos ? 0 : equals);
      bool goodKey = !key.empty();
      for (char& c : key) {
        // Key characters must be in 0x20 to 0x7D, and a to z are upper-cased, so "artist=Someone"
        // becomes ("ARTIST", "Someone"); the value may hold further '=' characters.
        goodKey = goodKey && c >= 0x20 && c <= 0x7D;
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
      }
      Check(goodKey && text.find_first_of("\n\r") == std::string::npos,
            "--tag needs KEY=VALUE on one line, the key of printable ASCII without '=', e.g. ARTIST=Someone");
      options.tags.emplace_back(key, text.substr(equals + 1));
    }
    Check(options.title.find_first_of("\n\r") == std::string::npos, "--title needs one line of text");
    // An empty string as MODULE is refused here rather than left to fail later as a file that
    // cannot be read.
    for (const std::string& module : options.modules) Check(!module.empty(), "empty module name");

    const bool render = !options.renderPath.empty();
    // A render path ending in '/' means a directory: the file kind then comes from --format
    // instead of the path's extension.
    const bool directory = render && EndsWith(options.renderPath, "/");
    // --watch needs the live loop that rebuilds source folders, so it is refused when any other
    // mode is chosen.
    Check(!options.watch || WantsLivePlayback(options), "--watch plays live: it takes no --render, --info or --export-module");
    Check(!(options.shuffle || options.repeatList) || WantsLivePlayback(options),
          "--shuffle and --repeat-list play live: they take no --render, --info or --export-module");
    if (!options.exportPath.empty()) {
      // --export-module writes only the embedded song, so it is refused when MODULE paths are
      // given.
      Check(options.modules.empty(), "--export-module writes the embedded song and takes no MODULE");
    }
    Check(!options.json || options.info, "--json goes with --info");
    Check(!options.loudness || options.info, "--loudness goes with --info");
    // kHaveCodecs marks builds with the loudness and codec support; without it, loudness options
    // are refused up front.
    Check(kHaveCodecs || !(options.normalize || options.loudness),
          "loudness (--normalize, --loudness) is not available in this build");
    if (render) {
      Check(options.loops != 0, "--loops 0 plays until stopped: only live playback can do that");
      if (directory) {
        Check(options.format == "wav" || options.format == "flac" || options.format == "ogg" ||
                  options.format == "raw",
              "--format takes wav, flac, ogg or raw");
      } else {
        // A single file can hold only one module; several modules need the DIR/ form.
        Check(options.modules.size() <= 1, "several modules render into a directory: --render DIR/");
        Check(!options.stems || options.renderPath != "-", "--stems needs a file name, not -");
        Check(options.renderPath == "-" || EndsWith(options.renderPath, ".wav") ||
                  EndsWith(options.renderPath, ".flac") || EndsWith(options.renderPath, ".ogg") ||
                  EndsWith(options.renderPath, ".raw"),
              "--render FILE must end in .wav, .flac, .ogg or .raw (or be - or DIR/)");
      }
      // Both --info and --render - would write to standard output and mix their output.
      Check(options.renderPath != "-" || !options.info, "--info and --render - both write to standard output");
      // The output kind comes from --format for a directory and from the file extension otherwise;
      // the same choice is made for raw below.
      const bool ogg = directory ? options.format == "ogg" : EndsWith(options.renderPath, ".ogg");
      Check(quality.empty() || ogg, "--quality goes with .ogg");
      const bool raw = directory ? options.format == "raw" : EndsWith(options.renderPath, ".raw");
      const bool stream = options.renderPath == "-";
      // This is the same test as WantsWavTags.
      const bool tagged = !options.title.empty() || !options.tags.empty() || options.replayGain || options.loopTags;
      Check(!tagged || !stream, "tags need a file: --render - is a bare WAV stream");
      if (!kHaveCodecs) {
        const bool flac = directory ? options.format == "flac" : EndsWith(options.renderPath, ".flac");
        Check(!flac, "FLAC is not available in this build: write .wav or .raw");
        Check(!ogg, "Ogg Vorbis is not available in this build: write .wav or .raw");
        Check(!tagged, "tags (--title, --tag, --replaygain, --loop-tags) are not available in this build");
      }
      // Tags are refused for .raw output, since the file is bare frames with no header to hold
      // them.
      Check(!tagged || !raw, "a .raw file has no room for tags (--title, --tag, --replaygain, --loop-tags)");
      Check(!(options.introLoopSplit || options.splitSteps || options.cue) || !stream,
            "--intro-loop-split, --split-steps and --cue need a file name, not -");
      Check(!(options.introLoopSplit || options.splitSteps || options.cue) || !options.stems,
            "--stems writes one file per voice: it does not go with --intro-loop-split, --split-steps or --cue");
      // The loop section is meant to be heard again, so a fade inside it would repeat; --fade is
      // refused with these.
      Check(!((options.loopTags || options.introLoopSplit) && options.fadeSeconds > 0),
            "a loop that is heard again cannot hold the fade: --fade does not go with --loop-tags or "
            "--intro-loop-split");
      // The split always renders the first two passes, so length options given by the user are
      // refused rather than ignored.
      Check(!options.introLoopSplit || (loops.empty() && ticks.empty() && seconds.empty()),
            "--intro-loop-split writes the first two passes: it takes no --loops, --ticks or --seconds");
      Check(!options.introLoopSplit || !options.splitSteps, "--intro-loop-split and --split-steps each split the "
                                                            "render their own way: give one of them");
      Check(!options.cue || !(options.introLoopSplit || options.splitSteps),
            "--cue describes the single file: it does not go with --intro-loop-split or --split-steps");
      // Loop tags mark the second pass, so the render must reach it: either by the split, by at
      // least 2 loops, or by a length in ticks chosen by the user.
      Check(!options.loopTags || options.introLoopSplit || options.loops >= 2 || options.ticks != 0,
            "--loop-tags needs the second pass in the render: --loops 2 or more, --ticks or --seconds");
    } else {
      // Without --render, --format must still hold its default "wav", since anything else can only
      // have come from the command line.
      Check(!options.stems && quality.empty() && jobs.empty() && options.format == "wav",
            "--stems, --quality, --jobs and --format go with --render");
      Check(!options.normalize && options.title.empty() && options.tags.empty() && !options.replayGain &&
                !options.loopTags && !options.introLoopSplit && !options.splitSteps && !options.cue,
            "--normalize, --title, --tag, --replaygain, --loop-tags, --intro-loop-split, --split-steps and --cue "
            "go with --render");
      // Plain live playback accepts these options; --info and --export-module do not play, so they
      // refuse them.
      if (options.info || !options.exportPath.empty()) {
        Check(ticks.empty() && seconds.empty() && !options.introStart,
              "--ticks, --seconds and --intro-start go with --render");
      }
    }
  } catch (const UsageError& error) {
    return ReportUsage(error.message);
  }
  // -1 means the options are valid and the program should go on.
  return -1;
}

bool WantsWavTags(const FcplayOptions& options) {
  return !options.title.empty() || !options.tags.empty() || options.replayGain || options.loopTags;
}

bool WantsLivePlayback(const FcplayOptions& options) {
  // Playback is live exactly when no render, --info or --export-module was asked for.
  return options.renderPath.empty() && !options.info && options.exportPath.empty();
}

SoundOptions SoundOptionsFrom(const FcplayOptions& options) {
  SoundOptions sound;
  sound.stereoPercent = options.stereoPercent;
  sound.filter = options.filter;
  sound.led = options.led;
  sound.gainDb = options.gainDb;
  sound.muteMask = options.muteMask;
  return sound;
}

SongLength SongLengthFrom(const FcplayOptions& options, const SongPlayer& player) {
  SongLength length;
  length.loops = options.loops;
  // --ticks counts from the start step, but the player's length counts from the song's start, so
  // the step's start is added. A step starting at frame 88200 is 100 ticks, and --ticks 50 gives a
  // length of 150 ticks.
  const uint64_t startTicks = options.haveStart ? player.StepStartFrame(options.startStep) / kFramesPerTick : 0;
  if (options.ticks != 0) length.ticks = startTicks + options.ticks;
  // Fade seconds become frames rounded to the nearest whole frame: 2.5 s gives 110250 frames.
  length.fadeFrames = static_cast<uint64_t>(std::llround(options.fadeSeconds * kFramesPerSecond));
  return length;
}

// The live loader calls this after Load, because SongLengthFrom reads StepStartFrame from the
// loaded module; the seek comes last, once options and length are set.
void ConfigurePlayer(SongPlayer& player, const FcplayOptions& options) {
  player.SetOptions(SoundOptionsFrom(options));
  player.SetLength(SongLengthFrom(options, player));
  if (options.haveStart) player.SeekToStep(options.startStep);
}

uint64_t IntroSilentFrames(const FcplayOptions& options) {
  // 20 ticks of 882 frames give 17640 frames, which is 400 ms at 44100 Hz.
  return options.introStart ? uint64_t{20} * kFramesPerTick : 0;
}

}  // namespace zelvo::fcplay
