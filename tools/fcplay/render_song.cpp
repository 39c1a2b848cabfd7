// Rendering modules to files: each module through a SongPlayer configured as live playback would be,
// written through a SoundFileWriter; one thread per job for a directory of modules.
#include "tools/fcplay/render_song.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <thread>

#include "player/decibel_gain.h"
#include "player/pattern_rows.h"
#include "tools/common/system_calls.h"
#include "tools/fcplay/cue_sheet.h"
#include "tools/fcplay/loudness_meter.h"
#include "tools/fcplay/render_file.h"

namespace zelvo::fcplay {

namespace {

// A default pass longer than this is cut (a module can describe a pass of hours).
constexpr uint64_t kMaxDefaultTicks = 3600 * kTicksPerSecond;
constexpr size_t kChunkFrames = 8820;

// The signal that asked the render to stop, or 0. A lock-free atomic may be set in a signal handler.
std::atomic<int> gStopSignal{0};
static_assert(std::atomic<int>::is_always_lock_free);

extern "C" void OnStopSignal(int signal) { gStopSignal.store(signal); }

void CatchStopSignals() { tools::CatchStopSignals(OnStopSignal); }

// A bar on standard error, drawn only once a render has taken 2 s, at most 10 times a second.
class ProgressBar {
 public:
  explicit ProgressBar(bool enabled) : enabled_(enabled), start_(Clock::now()), last_(start_) {}
  ~ProgressBar() {
    if (drawn_) std::fputs("\r\033[K", stderr);
  }
  void Show(uint64_t done, uint64_t total) {
    if (!enabled_ || total == 0) return;
    const Clock::time_point now = Clock::now();
    if (now - start_ < std::chrono::seconds(2) || now - last_ < std::chrono::milliseconds(100)) return;
    last_ = now;
    constexpr int kWidth = 40;
    const auto filled = static_cast<int>(done * kWidth / total);
    std::string bar(static_cast<size_t>(filled), '#');
    bar.append(static_cast<size_t>(kWidth - filled), '.');
    std::fprintf(stderr, "\rfcplay: rendering [%s] %3d%%", bar.c_str(), static_cast<int>(done * 100 / total));
    std::fflush(stderr);
    drawn_ = true;
  }

 private:
  using Clock = std::chrono::steady_clock;
  bool enabled_;
  bool drawn_ = false;
  Clock::time_point start_;
  Clock::time_point last_;
};

// "out/x.wav" -> "out/x-voice2.wav".
std::string StemPath(const std::string& path, int voice) {
  const size_t dot = path.rfind('.');
  const size_t slash = path.rfind('/');
  const std::string suffix = "-voice" + std::to_string(voice);
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path + suffix;
  return path.substr(0, dot) + suffix + path.substr(dot);
}

// The file name a module gets in a directory render: its own name without folders and extension.
std::string OutputName(const PlaylistEntry& entry, const std::string& format) {
  std::string base = entry.path.empty() ? "zelvo" : entry.path;
  if (const size_t slash = base.rfind('/'); slash != std::string::npos) base = base.substr(slash + 1);
  if (const size_t dot = base.rfind('.'); dot != std::string::npos && dot > 0) base.resize(dot);
  if (base.empty()) base = "module";
  return base + "." + format;
}

// Loads the module into `player` and configures it as the options say (a default pass of more than an
// hour is cut, with a note when `notes`). False, with the reason printed, for a rejected module.
bool PreparePlayer(const PlaylistEntry& entry, const FcplayOptions& options, SongPlayer& player, bool notes) {
  const ModuleCheck check = player.Load(entry.bytes.data(), entry.bytes.size());
  if (!check.ok) {
    std::fprintf(stderr, "fcplay: %s: rejected: %s\n", entry.name.c_str(), check.problem);
    return false;
  }
  player.SetMeters(false);   // nobody sees them
  ConfigurePlayer(player, options);
  if (options.ticks == 0 && player.PassTicks() > kMaxDefaultTicks) {
    if (notes && !options.quiet) {
      std::fprintf(stderr, "fcplay: %s: one pass lasts %llu ticks; rendering its first hour (--ticks for more)\n",
                   entry.name.c_str(), static_cast<unsigned long long>(player.PassTicks()));
    }
    SongLength length = SongLengthFrom(options, player);
    length.ticks = player.Position().frame / 882 + kMaxDefaultTicks;
    player.SetLength(length);
  }
  return true;
}

// Renders the whole output (the intro's silence included) into a loudness meter.
bool MeasureOutput(const PlaylistEntry& entry, const FcplayOptions& options, bool truePeak, Loudness& loudness) {
#if !ZELVO_FCPLAY_CODECS
  // No meter in this build: its options are refused before any render.
  static_cast<void>(entry);
  static_cast<void>(options);
  static_cast<void>(truePeak);
  static_cast<void>(loudness);
  return false;
#else
  auto player = std::make_unique<SongPlayer>();
  if (!PreparePlayer(entry, options, *player, false)) return false;
  LoudnessMeter meter(truePeak);
  static thread_local int16_t chunk[2 * kChunkFrames];
  std::fill(std::begin(chunk), std::end(chunk), int16_t{0});
  for (uint64_t silent = IntroSilentFrames(options); silent > 0;) {
    const size_t n = static_cast<size_t>(std::min<uint64_t>(kChunkFrames, silent));
    meter.Add(chunk, n);
    silent -= n;
  }
  while (gStopSignal.load() == 0) {
    const size_t n = player->Render(chunk, kChunkFrames);
    if (n == 0) break;
    meter.Add(chunk, n);
  }
  loudness = meter.Result();
  return true;
#endif
}

// The module's name for its title and its files: its file name without folders and extension.
std::string ModuleBaseName(const PlaylistEntry& entry) {
  std::string name = OutputName(entry, "x");
  return name.substr(0, name.size() - 2);
}

// "out/x.wav" -> "out/x-intro.wav" ("out/x" + suffix + ".wav").
std::string SuffixedPath(const std::string& path, const std::string& suffix) {
  const size_t dot = path.rfind('.');
  const size_t slash = path.rfind('/');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path + suffix;
  return path.substr(0, dot) + suffix + path.substr(dot);
}

// "out/x.wav" -> "out/x.cue".
std::string CuePath(const std::string& path) {
  const size_t dot = path.rfind('.');
  const size_t slash = path.rfind('/');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path + ".cue";
  return path.substr(0, dot) + ".cue";
}

// The COMMENT tag: the options that shape the sound.
std::string SoundComment(const FcplayOptions& options) {
  char text[256];
  const char* filter = options.filter == OutputFilter::kA500 ? "a500" : options.filter == OutputFilter::kA1200 ? "a1200" : "none";
  std::string length = options.ticks != 0 ? std::to_string(options.ticks) + " ticks" : "loops " + std::to_string(options.loops);
  std::snprintf(text, sizeof text, "%s, stereo %u%%, filter %s, LED %s, gain %+.1f dB", length.c_str(),
                options.stereoPercent, filter, options.led ? "on" : "off", GainTenthsDb(options.gainDb) / 10.0);
  std::string comment = text;
  if (options.haveStart) comment += ", start step " + std::to_string(options.startStep);
  if (options.fadeSeconds > 0) {
    std::snprintf(text, sizeof text, ", fade %g s", options.fadeSeconds);
    comment += text;
  }
  if (options.muteMask != 0) {
    comment += ", muted voices";
    for (int v = 0; v < 4; ++v) {
      if ((options.muteMask >> v) & 1) {
        comment += ' ';
        comment += static_cast<char>('0' + v);
      }
    }
  }
  if (options.introStart) comment += ", intro start";
  return comment;
}

// Text as UTF-8, which Vorbis comments must be: valid UTF-8 stays as it is; anything else (a file name in
// an older 8-bit code) is read as Latin-1.
std::string AsUtf8(const std::string& text) {
  size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    const size_t extra = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : 9;
    if (extra == 9 || (extra == 1 && c < 0xC2) || i + extra >= text.size() + (extra == 0 ? 1 : 0)) break;
    bool ok = true;
    for (size_t k = 1; k <= extra && ok; ++k) ok = (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
    if (!ok) break;
    i += extra + 1;
  }
  if (i == text.size()) return text;
  std::string latin;
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (c < 0x80) {
      latin += ch;
    } else {
      latin += static_cast<char>(0xC0 | (c >> 6));
      latin += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return latin;
}

// TITLE, ENCODER and COMMENT (a --tag of the same key replaces them), the other --tag entries in order, and
// the ReplayGain figures when measured.
SoundTags TagsFor(const PlaylistEntry& entry, const FcplayOptions& options, const Loudness* loudness) {
  SoundTags tags;
  tags.wavInfo = WantsWavTags(options);
  tags.comments = {{"TITLE", options.title.empty() ? ModuleBaseName(entry) : options.title},
                   {"ENCODER", "fcplay " ZELVO_VERSION},
                   {"COMMENT", SoundComment(options)}};
  bool replaced[3] = {false, false, false};
  for (const auto& [key, value] : options.tags) {
    bool done = false;
    for (size_t i = 0; i < 3 && !done; ++i) {
      if (key == tags.comments[i].first && !replaced[i]) {
        tags.comments[i].second = value;
        replaced[i] = done = true;
      }
    }
    if (!done) tags.comments.emplace_back(key, value);
  }
  for (auto& comment : tags.comments) comment.second = AsUtf8(comment.second);
  if (loudness != nullptr && !loudness->silent()) {
    tags.comments.emplace_back("REPLAYGAIN_TRACK_GAIN", ReplayGainText(*loudness));
    tags.comments.emplace_back("REPLAYGAIN_TRACK_PEAK", ReplayPeakText(*loudness));
  }
  return tags;
}

// One file of a render: the output frames [from, to) with their tags.
struct OutputPart {
  std::string path;
  uint64_t from;
  uint64_t to;
  SoundTags tags;
};

// Where the output's frames come from: the intro's silence, then the song from its start frame on.
struct OutputLayout {
  uint64_t silent;        // frames of silence in front
  uint64_t songStart;     // the song frame at which the song's part begins (--start)
  uint64_t total;         // output frames
  uint64_t passFrames;
  // The output frame of a song frame.
  uint64_t OutputFrame(uint64_t songFrame) const { return silent + songFrame - songStart; }
};

// The output frames at which sequence steps begin (the first always at 0), with each step's number
// counted through the passes (pass p, step s: p x steps + s).
void StepStarts(const SongPlayer& player, const OutputLayout& layout, std::vector<uint64_t>& frames,
                std::vector<uint64_t>& numbers) {
  const uint32_t steps = player.SequenceLength();
  const uint64_t songEnd = layout.songStart + (layout.total - layout.silent);
  for (uint64_t pass = 0; layout.passFrames != 0 && pass * layout.passFrames < songEnd; ++pass) {
    for (uint32_t step = 0; step < steps; ++step) {
      const uint64_t songFrame = pass * layout.passFrames + player.StepStartFrame(step);
      if (songFrame < layout.songStart || songFrame >= songEnd) continue;
      const uint64_t frame = frames.empty() ? 0 : layout.OutputFrame(songFrame);
      if (!frames.empty() && frame <= frames.back()) continue;
      frames.push_back(frame);
      numbers.push_back(pass * steps + step);
    }
  }
  if (frames.empty()) {
    frames.push_back(0);
    numbers.push_back(0);
  }
}

// Renders one module into `target` (or the parts that --intro-loop-split and --split-steps make of it)
// with the voices of `muteMask` silent. Every file is named only once all are complete. Returns an exit
// code; an interruption returns kExitRejected with the files abandoned.
int RenderOne(const PlaylistEntry& entry, const FcplayOptions& options, const std::string& target, uint8_t muteMask,
              bool showProgress) {
  FcplayOptions own = options;
  own.muteMask = muteMask;
  if (options.introLoopSplit) own.loops = 2;
  Loudness loudness{};
  if (options.replayGain && !MeasureOutput(entry, own, false, loudness)) return kExitRejected;
  auto player = std::make_unique<SongPlayer>();
  if (!PreparePlayer(entry, own, *player, true)) return kExitRejected;
  OutputLayout layout{IntroSilentFrames(options), player->Position().frame, 0, player->PassTicks() * 882};
  layout.total = layout.silent + (player->TotalFrames() - layout.songStart);

  SoundFileKind kind = SoundFileKind::kWav;
  SoundFileKindOf(target, kind);
  const SoundTags tags = TagsFor(entry, own, options.replayGain ? &loudness : nullptr);
  // The loop: the second pass, in output frames, when the render holds all of it.
  const uint64_t loopStart = layout.OutputFrame(layout.passFrames);
  const bool haveLoop = layout.passFrames != 0 && loopStart + layout.passFrames <= layout.total;
  std::vector<OutputPart> parts;
  std::vector<uint64_t> stepFrames;
  std::vector<uint64_t> stepNumbers;
  if (options.splitSteps || options.cue) StepStarts(*player, layout, stepFrames, stepNumbers);
  if (options.introLoopSplit) {
    SoundTags loopTags = tags;
    loopTags.haveLoop = options.loopTags;
    loopTags.loopLength = layout.passFrames;
    parts.push_back({SuffixedPath(target, "-intro"), 0, loopStart, tags});
    parts.push_back({SuffixedPath(target, "-loop"), loopStart, loopStart + layout.passFrames, loopTags});
  } else if (options.splitSteps) {
    const int width = std::max<int>(2, static_cast<int>(std::to_string(stepNumbers.back()).size()));
    for (size_t i = 0; i < stepFrames.size(); ++i) {
      char suffix[32];
      std::snprintf(suffix, sizeof suffix, "-step%0*llu", width, static_cast<unsigned long long>(stepNumbers[i]));
      SoundTags stepTags = tags;
      stepTags.comments[0].second += " (step " + std::to_string(stepNumbers[i]) + ")";
      const uint64_t to = i + 1 < stepFrames.size() ? stepFrames[i + 1] : layout.total;
      parts.push_back({SuffixedPath(target, suffix), stepFrames[i], to, stepTags});
    }
  } else {
    parts.push_back({target, 0, layout.total, tags});
    if (options.loopTags && haveLoop) {
      parts.back().tags.haveLoop = true;
      parts.back().tags.loopStart = loopStart;
      parts.back().tags.loopLength = layout.passFrames;
    } else if (options.loopTags && !options.quiet) {
      std::fprintf(stderr, "fcplay: %s: the render ends before the second pass does: no loop tags\n", target.c_str());
    }
  }

  std::vector<std::unique_ptr<SoundFileWriter>> writers;
  std::string problem;
  std::string failed = target;
  ProgressBar progress(showProgress);
  static thread_local int16_t chunk[2 * kChunkFrames];
  uint64_t done = 0;
  size_t part = 0;
  // Hands frames [done, done + n) of the output to the parts they belong to.
  auto deliver = [&](const int16_t* frames, size_t n) {
    size_t used = 0;
    while (used < n && part < parts.size()) {
      if (writers.size() == part) {
        writers.push_back(std::make_unique<SoundFileWriter>());
        if (!writers.back()->Open(parts[part].path, kind, parts[part].to - parts[part].from, options.quality,
                                  parts[part].tags, problem)) {
          failed = parts[part].path;
          return false;
        }
      }
      const size_t take = static_cast<size_t>(std::min<uint64_t>(n - used, parts[part].to - (done + used)));
      if (!writers.back()->Write(frames + 2 * used, take, problem)) {
        failed = parts[part].path;
        return false;
      }
      used += take;
      if (done + used == parts[part].to) {
        if (!writers.back()->Finish(problem)) {
          failed = parts[part].path;
          return false;
        }
        ++part;
      }
    }
    done += n;
    return true;
  };
  std::fill(std::begin(chunk), std::end(chunk), int16_t{0});
  bool ok = true;
  while (ok && done < layout.silent) {
    ok = deliver(chunk, static_cast<size_t>(std::min<uint64_t>(kChunkFrames, layout.silent - done)));
  }
  while (ok && done < layout.total && gStopSignal.load() == 0) {
    const size_t n = player->Render(chunk, static_cast<size_t>(std::min<uint64_t>(kChunkFrames, layout.total - done)));
    if (n == 0) break;
    ok = deliver(chunk, n);
    progress.Show(done, layout.total);
  }
  if (gStopSignal.load() != 0) return kExitRejected;   // the writers abandon their files
  if (ok && options.cue) {
    CueSheet sheet;
    sheet.fileName = target.substr(target.rfind('/') == std::string::npos ? 0 : target.rfind('/') + 1);
    sheet.fileType = kind == SoundFileKind::kRaw ? "BINARY" : "WAVE";
    sheet.title = tags.comments[0].second;
    for (const auto& [key, value] : tags.comments) {
      if (key == "ARTIST" && sheet.performer.empty()) sheet.performer = value;
    }
    sheet.comment = "fcplay " ZELVO_VERSION;
    sheet.silenceFirst = layout.silent != 0;
    SongPatterns patterns;
    patterns.Load(entry.bytes.data(), entry.bytes.size());
    const uint32_t steps = std::max<uint32_t>(1, patterns.Steps());
    for (size_t i = 0; i < stepFrames.size(); ++i) {
      const StepHeading heading = patterns.Heading(static_cast<uint32_t>(stepNumbers[i] % steps));
      const uint8_t voices[4] = {heading.voices[0].pattern, heading.voices[1].pattern, heading.voices[2].pattern,
                                 heading.voices[3].pattern};
      // The first track starts with the song, after the intro's silence (its INDEX 00).
      sheet.tracks.push_back({i == 0 ? layout.silent : stepFrames[i], StepTrackTitle(stepNumbers[i], voices)});
    }
    if (sheet.tracks.size() > kMaxCueTracks && !options.quiet) {
      std::fprintf(stderr, "fcplay: %s: a CUE sheet holds 99 tracks: the %zu steps after them are left out\n",
                   target.c_str(), sheet.tracks.size() - kMaxCueTracks);
    }
    failed = CuePath(target);
    const std::string text = CueSheetText(sheet);
    ok = WriteWholeFile(failed, reinterpret_cast<const uint8_t*>(text.data()), text.size(), problem);
  }
  for (size_t i = 0; ok && i < writers.size(); ++i) {
    ok = writers[i]->Publish(problem);
    if (!ok) failed = parts[i].path;
  }
  if (!ok || part != parts.size()) {
    if (problem.empty()) problem = "the render ended early";
    std::fprintf(stderr, "fcplay: %s: %s\n", failed.c_str(), problem.c_str());
    return kExitRejected;
  }
  if (!options.quiet) {
    if (player->ClippedSamples() != 0) {
      std::fprintf(stderr, "fcplay: %s: %llu samples clipped (a lower --gain avoids it)\n", target.c_str(),
                   static_cast<unsigned long long>(player->ClippedSamples()));
    }
    std::vector<std::string> leftOut;
    for (const auto& writer : writers) {
      for (const std::string& key : writer->LeftOut()) {
        if (key.rfind("REPLAYGAIN_", 0) == 0) continue;   // printed below instead
        if (std::find(leftOut.begin(), leftOut.end(), key) == leftOut.end()) leftOut.push_back(key);
      }
    }
    if (!leftOut.empty()) {
      std::string keys;
      for (const std::string& key : leftOut) keys += (keys.empty() ? "" : ", ") + key;
      std::fprintf(stderr, "fcplay: %s: a WAV file's INFO list has no place for %s\n", target.c_str(), keys.c_str());
    }
    if (options.replayGain && loudness.silent()) {
      std::fprintf(stderr, "fcplay: %s: silent: no ReplayGain tags\n", target.c_str());
    } else if (options.replayGain && kind == SoundFileKind::kWav) {
      std::fprintf(stderr, "fcplay: %s: %.2f LUFS, track gain %s, peak %s\n", target.c_str(),
                   loudness.integratedLufs, ReplayGainText(loudness).c_str(), ReplayPeakText(loudness).c_str());
    }
  }
  return kExitOk;
}

// One module into its target, or into four stems; --normalize first measures the mix and renders every
// file with the gain that brings it to the loudness asked for.
int RenderTarget(const PlaylistEntry& entry, const FcplayOptions& options, const std::string& target,
                 bool showProgress) {
  FcplayOptions own = options;
  if (options.normalize) {
    FcplayOptions plain = options;
    plain.gainDb = 0;
    if (options.introLoopSplit) plain.loops = 2;
    Loudness loudness{};
    if (!MeasureOutput(entry, plain, false, loudness)) return kExitRejected;
    if (loudness.silent()) {
      if (!options.quiet) std::fprintf(stderr, "fcplay: %s: silent: --normalize leaves the gain at 0 dB\n", target.c_str());
    } else {
      const double wanted = options.normalizeLufs - loudness.integratedLufs;
      own.gainDb = std::clamp(wanted, -96.0, 24.0);
      if (own.gainDb != wanted && !options.quiet) {
        std::fprintf(stderr, "fcplay: %s: --normalize would need %+.1f dB; the gain stops at %+.0f dB\n",
                     target.c_str(), wanted, own.gainDb);
      }
    }
  }
  if (!options.stems) return RenderOne(entry, own, target, own.muteMask, showProgress);
  int status = kExitOk;
  for (int voice = 0; voice < 4 && gStopSignal.load() == 0; ++voice) {
    const auto solo = static_cast<uint8_t>(own.muteMask | (0xF & ~(1u << voice)));
    status = std::max(status, RenderOne(entry, own, StemPath(target, voice), solo, showProgress));
  }
  return status;
}

}  // namespace

bool MeasureOnePass(const PlaylistEntry& entry, const FcplayOptions& options, Loudness& loudness) {
  FcplayOptions pass = options;
  pass.loops = 1;
  pass.haveStart = false;
  pass.ticks = 0;
  pass.fadeSeconds = 0;
  pass.introStart = false;
  return MeasureOutput(entry, pass, true, loudness);
}

int RenderPlaylist(const FcplayOptions& options, const std::vector<PlaylistEntry>& playlist) {
  CatchStopSignals();
  const bool directory = options.renderPath.back() == '/';
  const bool showProgress = !options.quiet && ::isatty(STDERR_FILENO) == 1;
  int status = kExitOk;
  bool madeDirectory = false;
  if (!directory) {
    if (!playlist.empty()) status = RenderTarget(playlist.front(), options, options.renderPath, showProgress);
  } else {
    madeDirectory = tools::MakeFolder(options.renderPath.c_str()) == 0;
    if (!madeDirectory && errno != EEXIST) {
      std::fprintf(stderr, "fcplay: %s: %s\n", options.renderPath.c_str(), std::strerror(errno));
      return kExitRejected;
    }
    // Two modules of the same name would write one file: the later ones are reported and skipped.
    std::vector<std::string> targets;
    std::vector<const PlaylistEntry*> entries;
    std::set<std::string> taken;
    for (const PlaylistEntry& entry : playlist) {
      const std::string target = options.renderPath + OutputName(entry, options.format);
      if (!taken.insert(target).second) {
        std::fprintf(stderr, "fcplay: %s: skipped: another module is written to %s\n", entry.name.c_str(),
                     target.c_str());
        status = kExitRejected;
        continue;
      }
      targets.push_back(target);
      entries.push_back(&entry);
    }
    unsigned jobs = options.jobs != 0 ? options.jobs : std::max(1u, std::thread::hardware_concurrency());
    jobs = std::min<unsigned>(jobs, static_cast<unsigned>(entries.size()));
    std::atomic<size_t> next{0};
    std::atomic<int> worst{status};
    auto work = [&] {
      for (size_t i = next++; i < entries.size() && gStopSignal.load() == 0; i = next++) {
        const int result = RenderTarget(*entries[i], options, targets[i], showProgress && entries.size() == 1);
        int seen = worst.load();
        while (result > seen && !worst.compare_exchange_weak(seen, result)) {
        }
      }
    };
    std::vector<std::thread> threads;
    for (unsigned j = 1; j < jobs; ++j) threads.emplace_back(work);
    work();
    for (std::thread& thread : threads) thread.join();
    status = worst.load();
  }
  // A directory made for a render that wrote nothing goes again (rmdir leaves one that holds files).
  if (madeDirectory && status != kExitOk) ::rmdir(options.renderPath.c_str());
  if (const int signal = gStopSignal.load(); signal != 0) {
    std::signal(signal, SIG_DFL);
    std::raise(signal);
  }
  return status;
}

}  // namespace zelvo::fcplay
