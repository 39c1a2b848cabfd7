// fcplay: renders any Future Composer 1.4 module, or the intro's own song, to a WAV or raw file, and
// tells what a module holds.
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "assets/song/embedded_song.h"
#include "replayer/offline_song.h"
#include "tools/fcplay/live_playback.h"
#include "tools/fcplay/wav_writer.h"

namespace {

using namespace zelvo;

constexpr int kExitOk = 0;
constexpr int kExitRejected = 1;
constexpr int kExitUsage = 2;

constexpr uint64_t kTicksPerSecond = 50;
// The largest file taken as a module: any module the replayer can hold is far smaller.
constexpr long kMaxModuleBytes = 16L << 20;
// A default pass longer than this is cut (a module can describe a pass of hours).
constexpr uint64_t kMaxDefaultTicks = 3600 * kTicksPerSecond;

constexpr const char* kUsage =
    "Usage: fcplay [options] [MODULE]\n"
    "Renders a Future Composer 1.4 (FC14) module; without MODULE, the intro's own song.\n"
    "  --render FILE         render to FILE: .wav (16-bit stereo 44100 Hz) or .raw (bare signed\n"
    "                        16-bit little-endian stereo frames); output starts at the first played tick\n"
    "  --ticks N             render N ticks of 20 ms\n"
    "  --seconds S           render S seconds, rounded up to whole ticks\n"
    "                        (default: one pass of the song through its sequence)\n"
    "  --intro-start         begin with the 20 ticks (400 ms) of silence that open the intro's sound\n"
    "  --info                print the module's counts, sizes, speed and the length of one pass\n"
    "  --export-module FILE  write the embedded song's bytes to FILE\n"
    "  --help                show this help\n"
    "Exit status: 0 success, 1 a module that is rejected or a file that cannot be read or written,\n"
    "2 bad usage.\n";

struct Options {
  std::string module;
  std::string renderPath;
  std::string exportPath;
  bool info = false;
  bool introStart = false;
  bool help = false;
  uint64_t ticks = 0;                 // 0: one pass
};

bool EndsWith(const std::string& text, std::string_view suffix) {
  return text.size() > suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

int UsageError(const std::string& message) {
  std::fprintf(stderr, "fcplay: %s (try --help)\n", message.c_str());
  return kExitUsage;
}

bool ParseTicks(std::string_view text, uint64_t& ticks) {
  if (text.empty() || text.size() > 9) return false;
  uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<uint64_t>(c - '0');
  }
  if (value == 0) return false;
  ticks = value;
  return true;
}

bool ParseSeconds(const std::string& text, uint64_t& ticks) {
  if (text.empty() || text.find_first_not_of("0123456789.") != std::string::npos) return false;
  char* end = nullptr;
  errno = 0;
  const double seconds = std::strtod(text.c_str(), &end);
  if (errno != 0 || *end != '\0' || !(seconds > 0) || seconds > 1e7) return false;
  ticks = static_cast<uint64_t>(std::ceil(seconds * kTicksPerSecond - 1e-9));
  if (ticks == 0) ticks = 1;
  return true;
}

bool TakesValue(const std::string& option) {
  return option == "--render" || option == "--ticks" || option == "--seconds" || option == "--export-module";
}

// Parses the command line; returns kExitOk or the usage error's exit code.
int ParseOptions(int argc, char** argv, Options& options) {
  bool haveLength = false;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    std::string value;
    if (const size_t equals = arg.find('='); arg.rfind("--", 0) == 0 && equals != std::string::npos) {
      value = arg.substr(equals + 1);
      arg.resize(equals);
      if (!TakesValue(arg)) return UsageError("option " + arg + " takes no value");
    } else if (TakesValue(arg)) {
      if (i + 1 >= argc) return UsageError("option " + arg + " needs a value");
      value = argv[++i];
    }
    if (arg == "--help" || arg == "-h") {
      options.help = true;
    } else if (arg == "--info") {
      options.info = true;
    } else if (arg == "--intro-start") {
      options.introStart = true;
    } else if (arg == "--render" || arg == "--export-module") {
      if (value.empty()) return UsageError(arg + " needs a file name");
      (arg == "--render" ? options.renderPath : options.exportPath) = value;
    } else if (arg == "--ticks" || arg == "--seconds") {
      if (haveLength) return UsageError("give the length once: --ticks or --seconds");
      haveLength = true;
      const bool ok = arg == "--ticks" ? ParseTicks(value, options.ticks) : ParseSeconds(value, options.ticks);
      if (!ok) {
        return UsageError(arg == "--ticks" ? "--ticks needs a whole number from 1 to 999999999"
                                           : "--seconds needs a positive number of seconds");
      }
    } else if (arg.size() > 1 && arg[0] == '-') {
      return UsageError("unknown option " + arg);
    } else {
      if (!options.module.empty()) return UsageError("more than one module given");
      if (arg.empty()) return UsageError("empty module name");
      options.module = arg;
    }
  }
  if (options.help) return kExitOk;
  if (!options.exportPath.empty() && !options.module.empty()) {
    return UsageError("--export-module writes the embedded song and takes no MODULE");
  }
  if (!options.renderPath.empty()) {
    if (!EndsWith(options.renderPath, ".wav") && !EndsWith(options.renderPath, ".raw")) {
      return UsageError("--render FILE must end in .wav or .raw");
    }
  }
  return kExitOk;
}

// Reads a whole file of at most kMaxModuleBytes; prints the reason and returns false on failure.
bool ReadModuleFile(const char* path, std::vector<uint8_t>& bytes) {
  std::FILE* file = std::fopen(path, "rb");
  if (file == nullptr) {
    std::fprintf(stderr, "fcplay: %s: %s\n", path, std::strerror(errno));
    return false;
  }
  bytes.clear();
  uint8_t buffer[65536];
  size_t n = 0;
  bool tooLarge = false;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
    bytes.insert(bytes.end(), buffer, buffer + n);
    if (bytes.size() > static_cast<size_t>(kMaxModuleBytes)) {
      tooLarge = true;
      break;
    }
  }
  const bool readError = std::ferror(file) != 0;
  std::fclose(file);
  if (readError) {
    std::fprintf(stderr, "fcplay: %s: read error\n", path);
    return false;
  }
  if (tooLarge) {
    std::fprintf(stderr, "fcplay: %s: rejected: larger than 16 MiB, too large for an FC14 module\n", path);
    return false;
  }
  return true;
}

bool WriteFile(const char* path, const uint8_t* data, size_t size) {
  std::FILE* file = std::fopen(path, "wb");
  if (file == nullptr) {
    std::fprintf(stderr, "fcplay: %s: %s\n", path, std::strerror(errno));
    return false;
  }
  const bool ok = std::fwrite(data, 1, size, file) == size;
  if (std::fclose(file) != 0 || !ok) {
    std::fprintf(stderr, "fcplay: %s: write error\n", path);
    return false;
  }
  return true;
}

void PrintInfo(const char* name, const std::vector<uint8_t>& image, const Replayer& loaded, uint64_t passTicks) {
  const SongData& song = loaded.song;
  int samplesUsed = 0;
  int wavetablesUsed = 0;
  uint32_t sampleBytes = 0;
  uint32_t end = 0;
  for (int i = 0; i < kSampleEntries; ++i) {
    const SampleEntry& e = song.SampleTable[i];
    if (e.length < 2) continue;
    const uint32_t room = 2u * e.length + (i < kSampleCount ? 2u : 0u);
    if (i < kSampleCount) {
      ++samplesUsed;
      sampleBytes += room;
    } else {
      ++wavetablesUsed;
    }
    end = e.start + room;
  }
  const uint8_t firstSpeed = song.sequences[0].bytes[12];
  std::printf("module: %s (%zu bytes)\n", name, image.size());
  std::printf("sequence entries: %u\n", loaded.sequenceCount);
  std::printf("patterns: %u\n", loaded.patternCount);
  std::printf("frequency macros: %u\n", loaded.frequencyMacroCount);
  std::printf("volume macros: %u\n", loaded.volumeMacroCount);
  std::printf("samples: %d of %d, %u bytes\n", samplesUsed, kSampleCount, sampleBytes);
  std::printf("wavetables: %d of %d, %u bytes\n", wavetablesUsed, kWavetableCount, end - sampleBytes);
  std::printf("sample data: %u bytes\n", end);
  std::printf("speed: %u ticks per row\n", firstSpeed != 0 ? firstSpeed : 3u);
  std::printf("one pass: %llu ticks, %.2f seconds\n", static_cast<unsigned long long>(passTicks),
              static_cast<double>(passTicks) / kTicksPerSecond);
}

int Render(const Options& options, OfflineSong& song, uint64_t songTicks) {
  const uint64_t silentTicks = options.introStart ? kIntroSilentTicks : 0;
  const uint64_t dataBytes = (silentTicks + songTicks) * kTickBytes;
  const char* path = options.renderPath.c_str();
  const bool wav = EndsWith(options.renderPath, ".wav");
  if (wav && dataBytes > kMaxWavDataBytes) {
    std::fprintf(stderr, "fcplay: %s: too long for a WAV file (at most 6.7 hours); use .raw\n", path);
    return kExitRejected;
  }
  std::FILE* file = std::fopen(path, "wb");
  if (file == nullptr) {
    std::fprintf(stderr, "fcplay: %s: %s\n", path, std::strerror(errno));
    return kExitRejected;
  }
  bool ok = !wav || WriteWavHeader(file, static_cast<uint32_t>(dataBytes));
  uint8_t tick[kTickBytes];
  for (uint64_t t = 0; ok && t < silentTicks + songTicks; ++t) {
    if (t == silentTicks) StartOfflineSong(song);
    RenderOfflineTick(song, tick);
    ok = std::fwrite(tick, 1, sizeof tick, file) == sizeof tick;
  }
  if (std::fclose(file) != 0 || !ok) {
    std::fprintf(stderr, "fcplay: %s: write error\n", path);
    return kExitRejected;
  }
  return kExitOk;
}

int Run(int argc, char** argv) {
  Options options;
  if (const int status = ParseOptions(argc, argv, options); status != kExitOk) return status;
  if (options.help) {
    std::fputs(kUsage, stdout);
    return kExitOk;
  }

  const std::span<const uint8_t> embedded = EmbeddedSong();
  if (!options.exportPath.empty()) {
    if (!WriteFile(options.exportPath.c_str(), embedded.data(), embedded.size())) return kExitRejected;
    if (options.renderPath.empty() && !options.info) return kExitOk;
  }

  if (options.renderPath.empty() && options.exportPath.empty() && !options.info) {
    LiveSettings live;
    live.length.ticks = options.ticks;
    live.introStart = options.introStart;
    const LiveModuleLoader load = [&](size_t, SongPlayer& player, std::string& name) {
      std::vector<uint8_t> bytes;
      if (options.module.empty()) {
        bytes.assign(embedded.begin(), embedded.end());
        name = "embedded song";
      } else {
        if (!ReadModuleFile(options.module.c_str(), bytes)) return false;
        name = options.module;
      }
      const ModuleCheck check = player.Load(bytes.data(), bytes.size());
      if (!check.ok) std::fprintf(stderr, "fcplay: %s: rejected: %s\n", name.c_str(), check.problem);
      return check.ok;
    };
    return PlayLive(live, load);
  }

  std::vector<uint8_t> image;
  const char* name = options.module.empty() ? "embedded song" : options.module.c_str();
  if (!options.module.empty()) {
    if (!ReadModuleFile(name, image)) return kExitRejected;
  } else {
    image.assign(embedded.begin(), embedded.end());
  }

  // The records are large (the song's tables and the mixer's block): they live on the heap here.
  auto song = std::make_unique<OfflineSong>();
  const ModuleCheck check = LoadOfflineSong(*song, image.data(), image.size());
  if (!check.ok) {
    std::fprintf(stderr, "fcplay: %s: rejected: %s\n", name, check.problem);
    return kExitRejected;
  }

  uint64_t ticks = options.ticks;
  if (ticks == 0 || options.info) {
    auto scratch = std::make_unique<OfflineSong>();
    LoadOfflineSong(*scratch, image.data(), image.size());
    const uint64_t pass = MeasurePass(*scratch);
    if (options.info) PrintInfo(name, image, song->replayer, pass);
    if (ticks == 0) {
      ticks = pass == 0 ? 1 : pass;
      if (!options.renderPath.empty() && ticks > kMaxDefaultTicks) {
        std::fprintf(stderr, "fcplay: one pass lasts %llu ticks; rendering its first hour (--ticks for more)\n",
                     static_cast<unsigned long long>(ticks));
        ticks = kMaxDefaultTicks;
      }
    }
  }
  return options.renderPath.empty() ? kExitOk : Render(options, *song, ticks);
}

}  // namespace

int main(int argc, char** argv) { return Run(argc, argv); }
