// The main loop of live playback: modules in turn, keys, signals, the status block; the same on every
// system, over the console and the sound device of live_platform.h.
#include "tools/fcplay/live_playback.h"

#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "player/live_stream.h"
#include "player/offline_song.h"
#include "player/pattern_rows.h"
#include "tools/fcplay/live_platform.h"
#if ZELVO_MPRIS
#include "tools/fcplay/mpris_service.h"
#endif
#include "tools/fcplay/terminal_keys.h"
#include "tools/fcplay/terminal_view.h"

namespace zelvo {

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kRedrawPeriod = std::chrono::milliseconds(100);   // the block redraws at most 10 times a second
constexpr int kIdlePollMs = 100;         // the loop looks at the song's end at least this often
constexpr uint32_t kVolumeStep = 10;     // percent per Up/Down
constexpr uint64_t kFramesPerSecond = 44100;
constexpr uint64_t kSeekFrames = 5 * kFramesPerSecond;   // , and . move this far
constexpr auto kReopenPeriod = std::chrono::seconds(1);   // a lost device is looked for again this often
constexpr const char* kDeviceLost = "sound device lost; waiting for it to come back";

enum class ModuleEnd { kEnded, kNext, kPrevious, kQuit, kReload };

// The stereo separation after `percent` for the key s: 100, 50, 0, and round again.
uint32_t NextStereo(uint32_t percent) {
  for (const uint32_t next : {50u, 0u}) {
    if (next < percent) return next;
  }
  return 100;
}

// The filter after `filter` for the key f: none, A500, A1200, and round again.
OutputFilter NextFilter(OutputFilter filter) {
  switch (filter) {
    case OutputFilter::kNone: return OutputFilter::kA500;
    case OutputFilter::kA500: return OutputFilter::kA1200;
    case OutputFilter::kA1200: return OutputFilter::kNone;
  }
  return OutputFilter::kNone;
}

// The filter as --filter names it.
const char* FilterName(OutputFilter filter) {
  switch (filter) {
    case OutputFilter::kNone: return "none";
    case OutputFilter::kA500: return "a500";
    case OutputFilter::kA1200: return "a1200";
  }
  return "none";
}

class Session {
 public:
  Session(const LiveSettings& settings, LiveStream& stream, PlaybackConsole& console, PlaybackDevice& device)
      : settings_(settings), stream_(stream), console_(console), device_(device) {
    muteMask_ = settings.muteMask;
    stereo_ = settings.stereoPercent;
    filter_ = settings.filter;
    led_ = settings.led;
    stream_.SetMuteMask(muteMask_);   // the mutes the keys change later start as the options set them
    view_ = !settings.quiet && console_.ViewIsTerminal();
    if (view_) style_ = console_.Style();
    patternView_ = !settings.compactView;
    startLines_ = !settings.quiet && !view_;
    // Keys only from a terminal whose foreground we are: a player started with & would otherwise be
    // stopped by the terminal as soon as it changed its settings.
    keys_ = console_.KeysFromTerminal();
  }

  // Plays the loaded player until it ends, a key moves on, a quit comes or (with --watch) its source
  // changes; a reloaded module plays on without the intro's silence in front.
  ModuleEnd PlayModule(SongPlayer& player, const std::string& name, const std::vector<uint8_t>& image, size_t index,
                       bool reloaded = false) {
    if (view_) patterns_.Load(image.data(), image.size());
    facts_ = ViewFacts{};
    facts_.name = name;
    facts_.index = static_cast<uint32_t>(index);
    facts_.count = static_cast<uint32_t>(settings_.moduleCount);
    facts_.steps = player.SequenceLength();
    facts_.passFrames = player.PassTicks() * kTickFrames;
    facts_.loops = settings_.loops;
    if (startLines_) console_.Write(FormatStartLine(facts_) + "\n");
    paused_ = false;
    stopped_ = false;
    replay_ = false;
    ++trackNumber_;
    startFrame_ = player.Position().frame;
    // The sound options the keys chose for the module before go on with this one.
    if (!SoundAsChosen(player.Options())) ApplySound(player, player.Position().frame);
    stream_.Play(player, settings_.introStart && !reloaded ? kIntroSilentTicks : 0);
    if ((keys_ || view_) && !console_.Entered()) console_.Enter(keys_);
    Draw(drawnLines_ == 0);
    for (;;) {
      KeepDevice(player);
      // While the stream waits to play the player anew, the player is where the song is heard.
      const HeardTick heard = replay_ ? PlayerTick(player) : stream_.Heard();
      if (heard.known) heard_ = heard;
      // A paused song ends only when a seek took it past its end.
      if (heard.known && heard.ended && (!paused_ || replay_)) return ModuleEnd::kEnded;
      Draw(false);
      PublishMpris(player);
      if (const ModuleEnd end = Wait(player); end != ModuleEnd::kEnded) return end;
      Settle(player);
      if (settings_.changed && settings_.changed(index)) return ModuleEnd::kReload;
    }
  }

  // The sequence step under the play cursor.
  uint32_t HeardStep() const { return heard_.step; }

  // The terminal as it was, the block left on screen.
  void Finish() {
    if (view_ && drawnLines_ > 0) Draw(true);
    console_.Leave();
  }

  int quitSignal() const { return quitSignal_; }
#if ZELVO_MPRIS
  void UseMpris(MprisService* mpris) { mpris_ = mpris; }
#endif
  bool Viewing() const { return view_; }

 private:
  // Waits for a key, a signal or the next redraw; kEnded when the module simply plays on.
  ModuleEnd Wait(SongPlayer& player) {
    if (!inbox_.empty()) return TakeKeys(player);
    // A block that changed (a key) is drawn as soon as the rate allows, the view otherwise every 100 ms.
    int timeout = kIdlePollMs;
    if (view_) timeout = std::max(1, MsToNextDraw());
    if (decoder_.Pending()) timeout = std::min(timeout, KeyDecoder::kEscapeWaitMs);
    const ConsoleWait seen = console_.Wait(timeout, keys_, MprisFd(), inbox_);
    const bool ready = seen.signal || seen.commands || seen.input || seen.inputClosed;
    if (!ready && decoder_.Pending()) return HandleKey(decoder_.Flush(), player);
    if (!ready) return ModuleEnd::kEnded;
    if (seen.signal) {
      int number = 0;
      for (PlaybackSignal signal; (signal = console_.TakeSignal(&number)) != PlaybackSignal::kNone;) {
        if (const ModuleEnd end = HandleSignal(signal, number); end != ModuleEnd::kEnded) return end;
      }
    }
    if (seen.commands) {
      if (const ModuleEnd end = TakeCommands(player); end != ModuleEnd::kEnded) return end;
    }
    if (seen.inputClosed) {
      keys_ = false;   // the terminal closed: play on without keys
      return ModuleEnd::kEnded;
    }
    return TakeKeys(player);
  }

  // Decodes the bytes read so far; a key that ends the module leaves the bytes after it for the next.
  ModuleEnd TakeKeys(SongPlayer& player) {
    size_t used = 0;
    ModuleEnd end = ModuleEnd::kEnded;
    while (used < inbox_.size() && end == ModuleEnd::kEnded) end = HandleKey(decoder_.Feed(inbox_[used++]), player);
    inbox_.erase(inbox_.begin(), inbox_.begin() + static_cast<std::ptrdiff_t>(used));
    return end;
  }

  ModuleEnd HandleSignal(PlaybackSignal signal, int number) {
    switch (signal) {
      case PlaybackSignal::kQuit:
        quitSignal_ = number;
        return ModuleEnd::kQuit;
      case PlaybackSignal::kSuspend: {
        // The sound stops with the process; the terminal goes back to the shell as it was.
        stream_.Hold();
        const bool hadTerminal = console_.Entered();
        console_.Leave();
        console_.Suspend();
        if (hadTerminal) console_.Enter(keys_);
        drawnLines_ = 0;   // the shell wrote below the block: draw it anew underneath
        Draw(true);
        if (!paused_) stream_.PlayOn();
        return ModuleEnd::kEnded;
      }
      case PlaybackSignal::kContinued:
        // Continued after a stop that was not ours: the shell may have reset the terminal.
        if (console_.Entered()) {
          console_.Leave();
          console_.Enter(keys_);
        }
        return ModuleEnd::kEnded;
      case PlaybackSignal::kResized:
        // Lines drawn at the old width may have been wrapped or moved: the block starts afresh at the top.
        if (view_) {
          console_.Write("\x1b[H\x1b[2J");
          drawnLines_ = 0;
          Draw(true);
        }
        return ModuleEnd::kEnded;
      case PlaybackSignal::kNone:
        break;
    }
    return ModuleEnd::kEnded;
  }

  ModuleEnd HandleKey(PlayerKey key, SongPlayer& player) {
    switch (key) {
      case PlayerKey::kNone:
        return ModuleEnd::kEnded;
      case PlayerKey::kPause:
        paused_ = !paused_;
        // A moved player is played anew by Settle once the pause is over.
        if (!replay_) {
          if (paused_) {
            stream_.Hold();
          } else {
            stream_.PlayOn();
          }
        }
        break;
      case PlayerKey::kPreviousStep:
      case PlayerKey::kNextStep: {
        const uint32_t step = KeyPlace(player).step;
        const uint32_t target =
            key == PlayerKey::kNextStep ? step + 1 : (step > 0 ? step - 1 : 0);
        HoldToMove();
        player.SeekToStep(target);
        NotifySeeked(player);
        break;
      }
      case PlayerKey::kSeekBack:
      case PlayerKey::kSeekForward:
        SeekBy(player, key == PlayerKey::kSeekForward ? int64_t{kSeekFrames} : -int64_t{kSeekFrames});
        break;
      case PlayerKey::kStereo:
      case PlayerKey::kFilter:
      case PlayerKey::kLed: {
        const uint64_t frame = KeyPlace(player).frame;
        if (key == PlayerKey::kStereo) stereo_ = NextStereo(stereo_);
        if (key == PlayerKey::kFilter) filter_ = NextFilter(filter_);
        if (key == PlayerKey::kLed) led_ = !led_;
        HoldToMove();
        ApplySound(player, frame);
        break;
      }
      case PlayerKey::kView:
        patternView_ = !patternView_;
        break;
      case PlayerKey::kVolumeUp:
        volume_ = volume_ + kVolumeStep > 100 ? 100 : volume_ + kVolumeStep;
        stream_.SetVolume(volume_);
        break;
      case PlayerKey::kVolumeDown:
        volume_ = volume_ < kVolumeStep ? 0 : volume_ - kVolumeStep;
        stream_.SetVolume(volume_);
        break;
      case PlayerKey::kNextModule:
        return ModuleEnd::kNext;
      case PlayerKey::kPreviousModule:
        return ModuleEnd::kPrevious;
      case PlayerKey::kMute0:
      case PlayerKey::kMute1:
      case PlayerKey::kMute2:
      case PlayerKey::kMute3:
        muteMask_ ^= static_cast<uint8_t>(1u << (static_cast<int>(key) - static_cast<int>(PlayerKey::kMute0)));
        stream_.SetMuteMask(muteMask_);
        break;
      case PlayerKey::kQuit:
        return ModuleEnd::kQuit;
    }
    return ModuleEnd::kEnded;
  }

  // Moves `frames` on (or back) from where keys act, exactly: back stops at the song's start, on past its
  // end ends it. The sound goes on from there, or stays paused there.
  void SeekBy(SongPlayer& player, int64_t frames) {
    const uint64_t frame = KeyPlace(player).frame;
    const uint64_t end = player.TotalFrames();
    uint64_t target = frame;
    if (frames < 0) {
      target = frame > static_cast<uint64_t>(-frames) ? frame - static_cast<uint64_t>(-frames) : 0;
    } else {
      target = frame < end && end - frame > static_cast<uint64_t>(frames) ? frame + static_cast<uint64_t>(frames) : end;
    }
    SeekTo(player, target);
  }

  void SeekTo(SongPlayer& player, uint64_t frame) {
    HoldToMove();
    player.SeekToFrame(frame);
    NotifySeeked(player);
  }

  // The descriptor that D-Bus commands wake the loop through; -1 without them.
  int MprisFd() const {
#if ZELVO_MPRIS
    if (mpris_ != nullptr) return mpris_->WakeFd();
#endif
    return -1;
  }

  // Acts on the D-Bus commands that came, in order, as on keys; those after one that ends the module are
  // dropped (they were meant for the module that ended).
  ModuleEnd TakeCommands(SongPlayer& player) {
#if ZELVO_MPRIS
    if (mpris_ == nullptr) return ModuleEnd::kEnded;
    for (const MprisCommand& command : mpris_->TakeCommands()) {
      ModuleEnd end = ModuleEnd::kEnded;
      switch (command.action) {
        case MprisAction::kPlayPause: end = HandleKey(PlayerKey::kPause, player); break;
        case MprisAction::kPlay:
          if (paused_) end = HandleKey(PlayerKey::kPause, player);
          stopped_ = false;
          break;
        case MprisAction::kPause:
          if (!paused_) end = HandleKey(PlayerKey::kPause, player);
          break;
        case MprisAction::kStop:
          // Back to the module's start, paused, until Play.
          SeekTo(player, startFrame_);
          paused_ = true;
          stopped_ = true;
          break;
        case MprisAction::kNext: end = HandleKey(PlayerKey::kNextModule, player); break;
        case MprisAction::kPrevious: end = HandleKey(PlayerKey::kPreviousModule, player); break;
        case MprisAction::kQuit: end = HandleKey(PlayerKey::kQuit, player); break;
        case MprisAction::kSeek: SeekBy(player, command.value * int64_t{kFramesPerSecond} / 1000000); break;
        case MprisAction::kSetPosition: {
          // Only for the track playing, and within it.
          const uint64_t frame = static_cast<uint64_t>(command.value) * kFramesPerSecond / 1000000;
          if (command.trackId == TrackId() && command.value >= 0 && frame <= player.TotalFrames()) SeekTo(player, frame);
          break;
        }
        case MprisAction::kVolume:
          volume_ = static_cast<uint32_t>(std::clamp<int64_t>(command.value, 0, 100));
          stream_.SetVolume(volume_);
          break;
      }
      if (end != ModuleEnd::kEnded) return end;
    }
#else
    static_cast<void>(player);
#endif
    return ModuleEnd::kEnded;
  }

  // The D-Bus object path of the module playing now: one per module started.
  std::string TrackId() const { return "/org/zelvo/fcplay/track/" + std::to_string(trackNumber_); }

  // After a seek by key or command: the new place for D-Bus.
  void NotifySeeked(SongPlayer& player) {
#if ZELVO_MPRIS
    if (mpris_ != nullptr) mpris_->Seeked(FramesToUs(player.Position().frame));
#else
    static_cast<void>(player);
#endif
  }

  static int64_t FramesToUs(uint64_t frames) { return static_cast<int64_t>(frames * 1000000 / kFramesPerSecond); }

  // What D-Bus reports: the state, and the place heard.
  void PublishMpris(const SongPlayer& player) {
#if ZELVO_MPRIS
    if (mpris_ == nullptr) return;
    MprisState state;
    state.status = stopped_ && paused_ ? "Stopped" : paused_ ? "Paused" : "Playing";
    state.title = facts_.name;
    state.trackId = TrackId();
    state.lengthUs = player.TotalFrames() == UINT64_MAX ? -1 : FramesToUs(player.TotalFrames());
    state.volumePercent = volume_;
    state.canGoNext = facts_.index + 1 < facts_.count || settings_.repeatList;
    state.canGoPrevious = true;
    mpris_->Publish(state);
    mpris_->SetPosition(FramesToUs(heard_.frame));
#else
    static_cast<void>(player);
#endif
  }

  // Where the keys of a burst act from: the player's place once a key of it has moved the player (or the
  // device is gone and the player waits where the sound stopped), else the place heard now.
  HeardTick KeyPlace(SongPlayer& player) {
    if (replay_ || lost_) return PlayerTick(player);
    const HeardTick heard = stream_.Heard();
    if (heard.known) heard_ = heard;
    return heard_;
  }

  // The player's place as a heard tick.
  static HeardTick PlayerTick(const SongPlayer& player) {
    const SongPosition position = player.Position();
    HeardTick tick;
    tick.known = true;
    tick.ended = position.frame >= player.TotalFrames();
    tick.frame = position.frame;
    tick.step = position.sequenceStep;
    tick.row = position.row;
    tick.pass = position.pass;
    for (int v = 0; v < 4; ++v) tick.voices[v] = player.Voice(v);
    return tick;
  }

  // Before a key moves the player or changes its sound: the sound rendered ahead is dropped, and the
  // stream stays held until the burst is done (Settle), so that the next key starts from the player.
  void HoldToMove() {
    if (replay_) return;
    stream_.Hold();
    replay_ = true;
  }

  // After a burst of keys: a moved player is heard from where it stands, unless paused (then on play).
  void Settle(SongPlayer& player) {
    if (!replay_ || paused_ || lost_) return;
    stream_.Play(player, 0);
    replay_ = false;
  }

  bool SoundAsChosen(const SoundOptions& options) const {
    return options.stereoPercent == stereo_ && options.filter == filter_ && options.led == led_;
  }

  // The chosen stereo and filters on the player, from frame on as a render with them from the start.
  void ApplySound(SongPlayer& player, uint64_t frame) {
    SoundOptions options = player.Options();
    options.stereoPercent = stereo_;
    options.filter = filter_;
    options.led = led_;
    options.muteMask = muteMask_;
    player.SetOptions(options);
    player.ReplayTo(frame);
  }

  // A device that went away: the sound holds where it was heard last and the player is set there; once a
  // second the default device is looked for, and the song plays on from there when it is back.
  void KeepDevice(SongPlayer& player) {
    if (!lost_) {
      if (!stream_.Lost()) return;
      // A player that keys moved already stands where the song is to go on.
      if (!replay_) {
        const HeardTick heard = stream_.Heard();   // the position stands still since the loss
        if (heard.known) heard_ = heard;
      }
      stream_.Hold();
      stream_.Close();
      if (heard_.known && !replay_) player.SeekToFrame(heard_.frame);
      lost_ = true;
      lostAt_ = Clock::now();
      if (!view_ && !settings_.quiet) std::fprintf(stderr, "fcplay: %s\n", kDeviceLost);
      Draw(true);
      return;
    }
    if (Clock::now() - lostAt_ < kReopenPeriod) return;
    lostAt_ = Clock::now();
    if (!device_.Reopen(stream_)) return;
    lost_ = false;
    replay_ = false;
    stream_.Play(player, 0);
    if (paused_) stream_.Hold();
    Draw(true);
  }

  // Milliseconds until the block may be drawn again (0: now).
  int MsToNextDraw() const {
    const auto due = lastDraw_ + kRedrawPeriod - Clock::now();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(due).count();
    return ms <= 0 ? 0 : static_cast<int>(ms) + 1;
  }

  // Redraws the block once 100 ms have passed since the last time (10 times a second at most); with
  // immediate, now (a block that starts afresh, or the last one).
  void Draw(bool immediate) {
    if (!view_) return;
    const Clock::time_point now = Clock::now();
    if (!immediate && drawnLines_ > 0 && now - lastDraw_ < kRedrawPeriod) return;
    lastDraw_ = now;
    facts_.step = heard_.step;
    facts_.row = heard_.row;
    facts_.elapsedFrames = heard_.frame;
    facts_.pass = heard_.pass;
    facts_.volumePercent = volume_;
    facts_.paused = paused_;
    facts_.stereoPercent = stereo_;
    facts_.filter = FilterName(filter_);
    facts_.led = led_;
    for (int v = 0; v < 4; ++v) {
      facts_.voices[v] = ViewVoice{heard_.voices[v].note, heard_.voices[v].instrument, heard_.voices[v].level,
                                   (muteMask_ >> v & 1) != 0};
    }
    const size_t columns = console_.Columns();
    const size_t rows = console_.Rows();
    std::vector<std::string> lines;
    if (patternView_ && columns >= kPatternViewColumns && rows >= kPatternViewRows) {
      // The heard row in the middle; a line less for the device's loss when it is to be said.
      size_t shown = PatternViewRows(rows) - (lost_ ? 1 : 0);
      window_ = patterns_.Around(heard_.step, heard_.row, static_cast<uint32_t>((shown - 1) / 2),
                                 static_cast<uint32_t>(shown / 2));
      lines = FormatPatternView(facts_, window_, columns, style_);
      if (lost_) lines.insert(lines.end() - 2, kDeviceLost);
    } else {
      lines = FormatView(facts_, style_);
      if (lost_) lines.emplace_back(kDeviceLost);
    }
    console_.Write(RedrawBlock(lines, drawnLines_, columns));
    drawnLines_ = lines.size();
  }

  const LiveSettings& settings_;
  LiveStream& stream_;
  PlaybackConsole& console_;
  PlaybackDevice& device_;
  KeyDecoder decoder_;
  std::vector<uint8_t> inbox_;   // bytes read from the terminal and not yet decoded
  ViewFacts facts_;
  ViewStyle style_;
  bool patternView_ = true;       // the pattern view where the terminal is large enough (v switches)
  SongPatterns patterns_;         // the module's rows, for the pattern view
  PatternWindow window_;
  HeardTick heard_;
  Clock::time_point lastDraw_{};
  size_t drawnLines_ = 0;
  uint32_t volume_ = 100;
  uint8_t muteMask_ = 0;
  uint32_t stereo_ = 100;
  OutputFilter filter_ = OutputFilter::kNone;
  bool led_ = false;
  bool paused_ = false;
  bool stopped_ = false;          // paused at the start by D-Bus's Stop
  uint64_t startFrame_ = 0;       // where the module began (--start)
  uint64_t trackNumber_ = 0;      // modules started, for D-Bus's track ids
  bool replay_ = false;           // keys moved the player while the stream is held: it plays it anew
  bool lost_ = false;             // the device went away and has not come back yet
  Clock::time_point lostAt_{};    // the loss, or the latest look for the device since
  bool view_ = false;
  bool startLines_ = false;
  bool keys_ = false;
  int quitSignal_ = 0;
#if ZELVO_MPRIS
  MprisService* mpris_ = nullptr;
#endif
};

}  // namespace

int PlayLiveThrough(const LiveSettings& settings, const LiveModuleLoader& load, PlaybackConsole& console,
                    PlaybackDevice& device) {
  auto stream = std::make_unique<LiveStream>();
  if (!device.Open(*stream)) {
    std::fprintf(stderr, "fcplay: %s\n", kNoSoundDevice);
    return 1;
  }
  console.InstallSignals();
  auto player = std::make_unique<SongPlayer>();
  Session session(settings, *stream, console, device);
#if ZELVO_MPRIS
  MprisService mpris;
  if (settings.mpris) {
    mpris.Start();
    session.UseMpris(&mpris);
  }
#endif
  int exitCode = 0;
  size_t index = 0;
  bool backwards = false;
  bool reloading = false;   // --watch: the entry's source changed while it played
  uint32_t reloadStep = 0;
  std::string name;
  std::vector<uint8_t> image;
  bool playedInRound = false;
  while (index < settings.moduleCount) {
    // The stream thread owns the player while it plays: hold it before the player is loaded anew.
    stream->Hold();
    std::string loadedName;
    std::vector<uint8_t> loadedImage;
    const bool loaded = load(index, *player, loadedName, loadedImage);
    if (loaded) {
      name = loadedName;
      image = std::move(loadedImage);
    }
    if (!loaded && !reloading) exitCode = 1;
    // A reload that fails (the loader has said why) leaves the player as it was: it plays on.
    if (loaded && reloading) player->SeekToStep(reloadStep);
    player->SetMeters(session.Viewing());   // the levels are only for the block
    ModuleEnd end = backwards ? ModuleEnd::kPrevious : ModuleEnd::kNext;
    if (loaded || reloading) end = session.PlayModule(*player, name, image, index, reloading);
    reloading = end == ModuleEnd::kReload;
    if (reloading) {
      reloadStep = session.HeardStep();
      continue;
    }
    if (end == ModuleEnd::kQuit) break;
    playedInRound = playedInRound || loaded;
    backwards = end == ModuleEnd::kPrevious;
    if (!backwards) {
      ++index;
      // --repeat-list: round again, unless nothing of this round could be played.
      if (index == settings.moduleCount && settings.repeatList && playedInRound) {
        index = 0;
        playedInRound = false;
        if (settings.newRound) settings.newRound();
      }
    } else if (index > 0) {
      --index;
    } else if (!loaded) {
      backwards = false;   // nothing playable before the first entry: go forward again
      ++index;
    }
  }
  session.Finish();
#if ZELVO_MPRIS
  mpris.Stop();
#endif
  stream->Close();
  console.RemoveSignals();
  if (session.quitSignal() != 0) console.DieBySignal(session.quitSignal());
  return exitCode;
}

}  // namespace zelvo
