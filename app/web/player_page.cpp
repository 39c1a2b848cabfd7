// The FC14 player in a web page (player.html): a module from a file, a link or the intro's own song played
// through the song player and the live stream, as fcplay plays live: halves of the 70560-byte loop
// refilled on the page's 40 ms wake-ups. Play and pause, exact seeks (a frame, a sequence step), the sound
// options, the length in passes, each voice's level and output for the scopes, the module's facts, and a
// WAV file of one pass rendered in the page.
#include <emscripten.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "assets/song/embedded_song.h"
#include "platform/web/web_platform.h"
#include "player/live_stream.h"
#include "player/pattern_rows.h"
#include "player/song_player.h"
#include "player/wav_header.h"
#include "replayer/fc14_format.h"
#include "replayer/module_loader.h"

namespace {

using namespace zelvo;

// A WAV of one pass is cut here: it is made in the page's memory.
constexpr uint64_t kMaxWavTicks = 10 * 60 * 50;

WebPlatform platform;
SongPlayer player;
LiveStream live;
bool playing = false;
uint32_t loops = 1;            // passes played before the song ends; 0: endless
int16_t scopes[kVoiceCount][kTickFrames];
std::vector<uint8_t> image;    // the module being played, for the WAV file
char problem[160];
std::string facts;
SongPatterns patterns;         // the loaded module's rows, for the pattern view
std::string patternText;

EM_JS(void, zelvo_player_block, (double frame, int muteMask), {
  if (window.zelvoPlayerPage) window.zelvoPlayerPage.blockHanded(frame, muteMask);
});

// Each half handed to Web Audio, for the page's test record.
void HalfRendered(void* /*context*/, uint64_t frame, uint32_t muteMask) {
  zelvo_player_block(static_cast<double>(frame), static_cast<int>(muteMask));
}

void StopSound() {
  live.Close();
  playing = false;
}

// A new stream from the player's position: both halves prefilled, then the loop plays.
bool StartSound() {
  StopSound();
  if (!live.Open(platform.sound, platform.timing)) return false;
  live.Play(player, 0);
  playing = true;
  return true;
}

// The song frame being heard now; the player's own position when nothing plays.
uint64_t HeardFrame() {
  const HeardTick heard = playing ? live.Heard() : HeardTick{};
  return heard.known ? heard.frame : player.Position().frame;
}

}  // namespace

extern "C" {

// The largest module taken: the page refuses a larger file before reading it.
EMSCRIPTEN_KEEPALIVE uint32_t zelvo_player_largest_module() { return kLargestModuleBytes; }

// Loads a module image (copied): 1 when it plays, 0 when refused (zelvo_player_problem says why). A new
// module starts at its beginning, paused; a refused one leaves the module that was loaded playing on.
EMSCRIPTEN_KEEPALIVE int zelvo_player_load(const uint8_t* bytes, size_t size, const char* name) {
  problem[0] = '\0';
  if (size == 0) {
    std::snprintf(problem, sizeof problem, "the file is empty");
    return 0;
  }
  if (size > kLargestModuleBytes) {
    std::snprintf(problem, sizeof problem, "the file is too large for an FC14 module (%zu bytes, at most %zu)", size,
                  size_t{kLargestModuleBytes});
    return 0;
  }
  const ModuleCheck check = CheckModule(bytes, size);
  if (!check.ok) {
    std::snprintf(problem, sizeof problem, "rejected: %s", check.problem);
    return 0;
  }
  StopSound();
  image.clear();
  facts.clear();
  player.Load(bytes, size);
  image.assign(bytes, bytes + size);
  player.SetLength(SongLength{loops, 0, 0});
  // The options stay as they were set, mutes too: a playlist plays on with what the listener chose.
  live.SetMuteMask(player.Options().muteMask);
  facts = ModuleFactsText(name, player.Facts());
  patterns.Load(bytes, size);
  return 1;
}

// Loads the intro's own song.
EMSCRIPTEN_KEEPALIVE int zelvo_player_load_intro_song() {
  const auto song = EmbeddedSong();
  return zelvo_player_load(song.data(), song.size(), "embedded song");
}

// Why the last load was refused ("" after a load that succeeded).
EMSCRIPTEN_KEEPALIVE const char* zelvo_player_problem() { return problem; }
// The loaded module's facts, one "name: value" per line.
EMSCRIPTEN_KEEPALIVE const char* zelvo_player_facts() { return facts.c_str(); }
EMSCRIPTEN_KEEPALIVE int zelvo_player_loaded() { return player.Loaded() ? 1 : 0; }
EMSCRIPTEN_KEEPALIVE int zelvo_player_playing() { return playing ? 1 : 0; }

// Plays from the player's position: 1 when the sound runs (the page's audio must be running).
EMSCRIPTEN_KEEPALIVE int zelvo_player_play() {
  if (!player.Loaded()) return 0;
  live.OnHalfRendered(HalfRendered, nullptr);
  live.KeepVoiceSamples(true);
  return StartSound() ? 1 : 0;
}

// Stops the sound where it is heard; the next play goes on from there.
EMSCRIPTEN_KEEPALIVE void zelvo_player_pause() {
  if (!playing) return;
  const uint64_t heard = HeardFrame();
  StopSound();
  player.SeekToFrame(heard);
}

// Moves to the start of the sequence step delta steps from the one being played (clamped), and goes on
// playing from there if it was playing.
EMSCRIPTEN_KEEPALIVE void zelvo_player_step(int delta) {
  if (!player.Loaded()) return;
  const bool wasPlaying = playing;
  if (playing) zelvo_player_pause();
  const int64_t step = static_cast<int64_t>(player.Position().sequenceStep) + delta;
  player.SeekToStep(step < 0 ? 0u : static_cast<uint32_t>(step));
  if (wasPlaying) StartSound();
}

// Moves to frame `frame` of the uninterrupted render (exact; past the length it ends the song), and goes
// on playing from there if it was playing.
EMSCRIPTEN_KEEPALIVE void zelvo_player_seek(double frame) {
  if (!player.Loaded()) return;
  const bool wasPlaying = playing;
  StopSound();
  player.SeekToFrame(frame <= 0 ? 0 : static_cast<uint64_t>(frame));
  if (wasPlaying) StartSound();
}

// Stereo separation 0..100, the output filter (0 none, 1 A500, 2 A1200), the LED filter and the muted
// voices. A change of the first three (or of a mute while a filter is on) replays the song up to the frame
// being heard with the new options, so that what follows is their uninterrupted render; without filters
// a mute takes effect from the next block.
EMSCRIPTEN_KEEPALIVE void zelvo_player_options(int stereo, int filter, int led, int muteMask) {
  SoundOptions options = player.Options();
  const auto percent = static_cast<uint32_t>(stereo < 0 ? 0 : stereo > 100 ? 100 : stereo);
  const OutputFilter kind = filter == 1 ? OutputFilter::kA500 : filter == 2 ? OutputFilter::kA1200 : OutputFilter::kNone;
  // A filter remembers the frames before: with one on, a mute too needs the replay to sound as a render
  // with the voice muted all along.
  const bool filtered = kind != OutputFilter::kNone || led != 0;
  const bool replay = percent != options.stereoPercent || kind != options.filter || (led != 0) != options.led ||
                      (filtered && static_cast<uint8_t>(muteMask & 15) != options.muteMask);
  options.stereoPercent = percent;
  options.filter = kind;
  options.led = led != 0;
  options.muteMask = static_cast<uint8_t>(muteMask & 15);
  if (!replay || !player.Loaded()) {
    player.SetOptions(options);
    live.SetMuteMask(options.muteMask);
    return;
  }
  const bool wasPlaying = playing;
  const uint64_t heard = HeardFrame();
  StopSound();
  player.SetOptions(options);
  live.SetMuteMask(options.muteMask);
  player.ReplayTo(heard);
  if (wasPlaying) StartSound();
}

// Passes through the sequence before the song ends (0: endless); the position stays where it is heard.
EMSCRIPTEN_KEEPALIVE void zelvo_player_loops(int count) {
  loops = count < 0 ? 0 : static_cast<uint32_t>(count);
  if (!player.Loaded()) return;
  const bool wasPlaying = playing;
  const uint64_t heard = HeardFrame();
  StopSound();
  player.SetLength(SongLength{loops, 0, 0});
  player.SeekToFrame(heard);
  if (wasPlaying) StartSound();
}

// Output volume in percent, 0..100 (100: the bytes as rendered), from the next block on.
EMSCRIPTEN_KEEPALIVE void zelvo_player_volume(int percent) {
  live.SetVolume(static_cast<uint32_t>(percent < 0 ? 0 : percent > 100 ? 100 : percent));
}

// Frames of one pass, and the first frame of each sequence step in it, for the position bar.
EMSCRIPTEN_KEEPALIVE double zelvo_player_pass_frames() { return static_cast<double>(player.PassTicks() * kTickFrames); }
EMSCRIPTEN_KEEPALIVE double zelvo_player_step_frame(int step) {
  return static_cast<double>(player.StepStartFrame(step < 0 ? 0u : static_cast<uint32_t>(step)));
}
// 1 once the sound heard is past the song's end (the length's last pass played out).
EMSCRIPTEN_KEEPALIVE int zelvo_player_ended() {
  if (!playing) return 0;
  const HeardTick heard = live.Heard();
  return heard.known && heard.ended ? 1 : 0;
}

// Each voice's output over the tick being heard, 4 x 882 samples one voice after the other; null while
// nothing plays.
EMSCRIPTEN_KEEPALIVE const int16_t* zelvo_player_scopes() {
  if (!playing || !live.HeardVoiceSamples(scopes)) return nullptr;
  return &scopes[0][0];
}

// The pattern rows around row `row` of sequence step `step`, `context` rows either side, as text: a
// heading with the step's speed, patterns and transposes, then a line per row (its number and the four
// voices' rows as the text form writes them); the heard row's line begins with '>', the others with a
// space. Empty when nothing is loaded.
EMSCRIPTEN_KEEPALIVE const char* zelvo_player_pattern_rows(int step, int row, int context) {
  patternText.clear();
  if (!player.Loaded() || patterns.Steps() == 0 || step < 0 || row < 0 || context < 0) return patternText.c_str();
  const PatternWindow window = patterns.Around(static_cast<uint32_t>(step), static_cast<uint32_t>(row),
                                               static_cast<uint32_t>(context), static_cast<uint32_t>(context));
  char line[160];
  std::snprintf(line, sizeof line, "step %u of %u", window.heading.step, patterns.Steps());
  patternText += line;
  if (window.heading.speed != 0) {
    std::snprintf(line, sizeof line, ", speed %u", window.heading.speed);
    patternText += line;
  }
  patternText += " (each voice: pattern, transpose, instrument transpose)\n";
  // Above each voice's column: its number, then the pattern the step gives it with its transposes.
  const auto column = [](std::string text) { return " | " + text.append(text.size() < 10 ? 10 - text.size() : 0, ' '); };
  patternText += "    ";
  for (int v = 0; v < kVoiceCount; ++v) patternText += column("voice " + std::to_string(v));
  patternText += "\n    ";
  for (int v = 0; v < kVoiceCount; ++v) {
    const StepVoice& voice = window.heading.voices[v];
    std::snprintf(line, sizeof line, "%u %+d %+d", voice.pattern, voice.transpose, voice.soundTranspose);
    patternText += column(line);
  }
  patternText += '\n';
  for (size_t i = 0; i < window.rows.size(); ++i) {
    const ShownRow& shown = window.rows[i];
    patternText += i == window.current ? "> " : "  ";
    if (shown.inSong) {
      patternText += shown.number;
      for (const std::string& text : shown.voices) patternText += column(text);
    }
    patternText += '\n';
  }
  return patternText.c_str();
}

// Bit v set: voice v is silent, from the next rendered block on.
EMSCRIPTEN_KEEPALIVE void zelvo_player_mute(int mask) {
  SoundOptions options = player.Options();
  options.muteMask = static_cast<uint8_t>(mask & 15);
  player.SetOptions(options);
  live.SetMuteMask(options.muteMask);
}

// Where the song is: the sequence step, its row, and the frame rendered last; the step and row heard.
EMSCRIPTEN_KEEPALIVE uint32_t zelvo_player_heard_step() {
  const HeardTick heard = playing ? live.Heard() : HeardTick{};
  return heard.known ? heard.step : player.Position().sequenceStep;
}
EMSCRIPTEN_KEEPALIVE uint32_t zelvo_player_heard_row() {
  const HeardTick heard = playing ? live.Heard() : HeardTick{};
  return heard.known ? heard.row : player.Position().row;
}
EMSCRIPTEN_KEEPALIVE uint32_t zelvo_player_step_now() { return player.Position().sequenceStep; }
EMSCRIPTEN_KEEPALIVE uint32_t zelvo_player_row_now() { return player.Position().row; }
EMSCRIPTEN_KEEPALIVE double zelvo_player_frame_now() { return static_cast<double>(player.Position().frame); }
EMSCRIPTEN_KEEPALIVE double zelvo_player_heard_frame() { return static_cast<double>(HeardFrame()); }
EMSCRIPTEN_KEEPALIVE uint32_t zelvo_player_sequence_length() { return player.SequenceLength(); }
// Peak of voice v, 0..32767, over the tick being heard (while paused: the last tick rendered).
EMSCRIPTEN_KEEPALIVE uint32_t zelvo_player_level(int voice) {
  if (voice < 0 || voice >= kVoiceCount) return 0;
  const HeardTick heard = playing ? live.Heard() : HeardTick{};
  return heard.known ? heard.voices[voice].level : player.Voice(voice).level;
}

// One pass of the loaded module as a WAV file (16-bit stereo 44100 Hz, as fcplay --render writes it, cut
// at 10 minutes), rendered apart from the playing song; the caller frees it. Its size goes to *bytes;
// null when nothing is loaded or memory is short.
EMSCRIPTEN_KEEPALIVE uint8_t* zelvo_player_render_wav(uint32_t* bytes) {
  *bytes = 0;
  SongPlayer wav;
  if (image.empty() || !wav.Load(image.data(), image.size()).ok) return nullptr;
  uint64_t ticks = wav.PassTicks() == 0 ? 1 : wav.PassTicks();
  if (ticks > kMaxWavTicks) ticks = kMaxWavTicks;
  wav.SetLength(SongLength{1, ticks, 0});
  const uint64_t frames = ticks * kTickFrames;
  const auto dataBytes = static_cast<uint32_t>(frames * kOutputFrameBytes);
  auto* file = static_cast<uint8_t*>(std::malloc(kWavHeaderBytes + size_t{dataBytes}));
  if (file == nullptr) return nullptr;
  WriteWavHeader(file, dataBytes);
  // Little-endian memory: the frames are the file's bytes as they stand.
  auto* out = reinterpret_cast<int16_t*>(file + kWavHeaderBytes);
  size_t done = 0;
  while (done < frames) {
    const size_t made = wav.Render(out + 2 * done, static_cast<size_t>(frames - done));
    if (made == 0) break;
    done += made;
  }
  std::memset(out + 2 * done, 0, static_cast<size_t>(frames - done) * kOutputFrameBytes);
  *bytes = kWavHeaderBytes + dataBytes;
  return file;
}

}  // extern "C"
