// Rendering modules to files: each module through a SongPlayer configured as live playback would be,
// written through a SoundFileWriter; one thread per job for a directory of modules.
#include "tools/fcplay/render_song.h"

#include <sys/stat.h>
#include <unistd.h>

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

void CatchStopSignals() {
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
}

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

// Renders one module into `target` with the voices of `muteMask` silent. Returns an exit code; an
// interruption returns kExitRejected with the file abandoned.
int RenderOne(const PlaylistEntry& entry, const FcplayOptions& options, const std::string& target, uint8_t muteMask,
              bool showProgress) {
  auto player = std::make_unique<SongPlayer>();
  const ModuleCheck check = player->Load(entry.bytes.data(), entry.bytes.size());
  if (!check.ok) {
    std::fprintf(stderr, "fcplay: %s: rejected: %s\n", entry.name.c_str(), check.problem);
    return kExitRejected;
  }
  player->SetMeters(false);   // nobody sees them
  FcplayOptions own = options;
  own.muteMask = muteMask;
  ConfigurePlayer(*player, own);
  if (options.ticks == 0 && player->PassTicks() > kMaxDefaultTicks) {
    if (!options.quiet) {
      std::fprintf(stderr, "fcplay: %s: one pass lasts %llu ticks; rendering its first hour (--ticks for more)\n",
                   entry.name.c_str(), static_cast<unsigned long long>(player->PassTicks()));
    }
    SongLength length = SongLengthFrom(own, *player);
    length.ticks = player->Position().frame / 882 + kMaxDefaultTicks;
    player->SetLength(length);
  }
  const uint64_t silent = IntroSilentFrames(options);
  const uint64_t total = silent + (player->TotalFrames() - player->Position().frame);

  SoundFileKind kind = SoundFileKind::kWav;
  SoundFileKindOf(target, kind);
  SoundFileWriter writer;
  std::string problem;
  if (!writer.Open(target, kind, total, options.quality, problem)) {
    std::fprintf(stderr, "fcplay: %s: %s\n", target.c_str(), problem.c_str());
    return kExitRejected;
  }
  ProgressBar progress(showProgress);
  static thread_local int16_t chunk[2 * kChunkFrames];
  uint64_t done = 0;
  std::fill(std::begin(chunk), std::end(chunk), int16_t{0});
  while (done < silent) {
    const size_t n = static_cast<size_t>(std::min<uint64_t>(kChunkFrames, silent - done));
    if (!writer.Write(chunk, n, problem)) break;
    done += n;
  }
  while (problem.empty() && gStopSignal.load() == 0) {
    const size_t n = player->Render(chunk, kChunkFrames);
    if (n == 0) break;
    if (!writer.Write(chunk, n, problem)) break;
    done += n;
    progress.Show(done, total);
  }
  if (gStopSignal.load() != 0) {
    writer.Abandon();
    return kExitRejected;
  }
  if (!problem.empty() || !writer.Commit(problem)) {
    writer.Abandon();
    std::fprintf(stderr, "fcplay: %s: %s\n", target.c_str(), problem.c_str());
    return kExitRejected;
  }
  if (player->ClippedSamples() != 0 && !options.quiet) {
    std::fprintf(stderr, "fcplay: %s: %llu samples clipped (a lower --gain avoids it)\n", target.c_str(),
                 static_cast<unsigned long long>(player->ClippedSamples()));
  }
  return kExitOk;
}

// One module into its target, or into four stems.
int RenderTarget(const PlaylistEntry& entry, const FcplayOptions& options, const std::string& target,
                 bool showProgress) {
  if (!options.stems) return RenderOne(entry, options, target, options.muteMask, showProgress);
  int status = kExitOk;
  for (int voice = 0; voice < 4 && gStopSignal.load() == 0; ++voice) {
    const auto solo = static_cast<uint8_t>(options.muteMask | (0xF & ~(1u << voice)));
    status = std::max(status, RenderOne(entry, options, StemPath(target, voice), solo, showProgress));
  }
  return status;
}

}  // namespace

int RenderPlaylist(const FcplayOptions& options, const std::vector<PlaylistEntry>& playlist) {
  CatchStopSignals();
  const bool directory = options.renderPath.back() == '/';
  const bool showProgress = !options.quiet && ::isatty(STDERR_FILENO) == 1;
  int status = kExitOk;
  if (!directory) {
    if (!playlist.empty()) status = RenderTarget(playlist.front(), options, options.renderPath, showProgress);
  } else {
    if (::mkdir(options.renderPath.c_str(), 0755) != 0 && errno != EEXIST) {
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
  if (const int signal = gStopSignal.load(); signal != 0) {
    std::signal(signal, SIG_DFL);
    std::raise(signal);
  }
  return status;
}

}  // namespace zelvo::fcplay
