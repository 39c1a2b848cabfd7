// The FC14 studio in a web page (studio.html): a song's text form (the four texts and the waveform
// files) held here, built into a module by the text library on every change the page sends, and played
// through the song player and the live stream as the player page plays. A module that builds is swapped
// in while the song plays; one that does not leaves the last good one playing and says why, with the
// file, line and column the text library names. A dropped module is taken apart into the text form.
#include <emscripten.h>

#include <cstdio>
#include <exception>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "assets/song/embedded_song.h"
#include "fc14text/song_decompiler.h"
#include "fc14text/song_module_builder.h"
#include "platform/web/web_platform.h"
#include "player/live_stream.h"
#include "player/song_player.h"
#include "replayer/fc14_format.h"
#include "replayer/module_loader.h"

namespace {

using namespace zelvo;

// The texts of the intro song's commented source (assets/song/source), made at configure time.
constexpr char kSourceSequence[] = {
#include "studio_source_sequence.inc"
};
constexpr char kSourcePatterns[] = {
#include "studio_source_patterns.inc"
};
constexpr char kSourceMacros[] = {
#include "studio_source_macros.inc"
};

WebPlatform platform;
SongPlayer player;
LiveStream live;
bool playing = false;
std::map<std::string, std::vector<uint8_t>> files;   // the song's text form, by name in its folder
std::vector<uint8_t> image;                          // the last good build, the one that plays
std::string problem;

EM_JS(void, zelvo_studio_block, (double frame, int muteMask), {
  if (window.zelvoStudioPage) window.zelvoStudioPage.blockHanded(frame, muteMask);
});

void HalfRendered(void* /*context*/, uint64_t frame, uint32_t muteMask) {
  zelvo_studio_block(static_cast<double>(frame), static_cast<int>(muteMask));
}

void StopSound() {
  live.Close();
  playing = false;
}

bool StartSound() {
  StopSound();
  if (!live.Open(platform.sound, platform.timing)) return false;
  live.OnHalfRendered(HalfRendered, nullptr);
  live.Play(player, 0);
  playing = true;
  return true;
}

uint64_t HeardFrame() {
  const HeardTick heard = playing ? live.Heard() : HeardTick{};
  return heard.known ? heard.frame : player.Position().frame;
}

std::string Text(std::string_view name) {
  const auto found = files.find(std::string(name));
  return found == files.end() ? std::string() : std::string(found->second.begin(), found->second.end());
}

void SetFile(const std::string& name, std::string_view text) { files[name] = std::vector<uint8_t>(text.begin(), text.end()); }

// Takes the text form of `song` for the song being edited.
void TakeDecompiled(const DecompiledSong& song) {
  files.clear();
  SetFile("sequence.txt", song.texts.sequence);
  SetFile("patterns.txt", song.texts.patterns);
  SetFile("macros.txt", song.texts.macros);
  SetFile("layout.txt", song.texts.layout);
  for (const SourceFile& file : song.files) files[file.name] = file.bytes;
}

// Puts `module` in the player. While the song plays, the new one goes on from the frame being heard, as
// its own uninterrupted render reaches that frame (the stream starts again from there); paused, it
// stands where the old one stood.
void Swap(std::vector<uint8_t> module) {
  const bool wasPlaying = playing;
  const uint64_t frame = player.Loaded() ? HeardFrame() : 0;
  StopSound();
  image = std::move(module);
  player.Load(image.data(), image.size());
  player.SetLength(SongLength{0, 0, 0});   // the studio plays on and on
  player.SeekToFrame(frame);
  if (wasPlaying) StartSound();
}

}  // namespace

extern "C" {

// The song's files: cleared, then set one by one (a text's bytes or a waveform file's).
EMSCRIPTEN_KEEPALIVE void zelvo_studio_clear_files() { files.clear(); }
EMSCRIPTEN_KEEPALIVE void zelvo_studio_set_file(const char* name, const uint8_t* bytes, size_t size) {
  files[name] = std::vector<uint8_t>(bytes, bytes + size);
}
EMSCRIPTEN_KEEPALIVE int zelvo_studio_file_count() { return static_cast<int>(files.size()); }
// File i of the song (in name order): its name, bytes and size; null past the last.
EMSCRIPTEN_KEEPALIVE const char* zelvo_studio_file_name(int i) {
  if (i < 0 || i >= zelvo_studio_file_count()) return nullptr;
  return std::next(files.begin(), i)->first.c_str();
}
EMSCRIPTEN_KEEPALIVE const uint8_t* zelvo_studio_file_data(int i) {
  if (i < 0 || i >= zelvo_studio_file_count()) return nullptr;
  return std::next(files.begin(), i)->second.data();
}
EMSCRIPTEN_KEEPALIVE size_t zelvo_studio_file_size(int i) {
  if (i < 0 || i >= zelvo_studio_file_count()) return 0;
  return std::next(files.begin(), i)->second.size();
}

// The intro's song: the sequence, patterns and macros of its commented source, and the layout and
// waveform files that taking its module apart gives (the source's layout takes its bytes from C++ code,
// which a page cannot run). Builds it; 1 when it builds.
EMSCRIPTEN_KEEPALIVE int zelvo_studio_open_intro_song();

// The largest module the page takes (a larger file is not even read).
EMSCRIPTEN_KEEPALIVE uint32_t zelvo_studio_largest_module() { return kLargestModuleBytes; }

// Takes `size` bytes of a module apart into the song's files: 1 done, 0 refused (zelvo_studio_problem says
// why; the song being edited stays as it was).
EMSCRIPTEN_KEEPALIVE int zelvo_studio_decompile(const uint8_t* bytes, size_t size) {
  problem.clear();
  if (size == 0) {
    problem = "the file is empty";
    return 0;
  }
  if (size > kLargestModuleBytes) {
    problem = "the file is too large for an FC14 module (" + std::to_string(size) + " bytes, at most " +
              std::to_string(kLargestModuleBytes) + ")";
    return 0;
  }
  const ModuleCheck check = CheckModule(bytes, size);
  if (!check.ok) {
    problem = std::string("rejected: ") + check.problem;
    return 0;
  }
  try {
    TakeDecompiled(DecompileModule(bytes, size));
  } catch (const std::exception& error) {
    problem = error.what();
    return 0;
  }
  return 1;
}

// Builds the module from the song's files as fc14-build builds a folder: 1 when it builds (it then
// plays in the last good one's place), 0 when it does not (zelvo_studio_problem gives the text library's
// message, "patterns.txt:12:7: ..."; the last good module plays on).
EMSCRIPTEN_KEEPALIVE int zelvo_studio_build() {
  problem.clear();
  std::vector<uint8_t> built;
  try {
    const SongTexts texts{Text("layout.txt"), Text("macros.txt"), Text("patterns.txt"), Text("sequence.txt")};
    built = BuildModule(texts, [](const std::string& name) -> std::optional<std::vector<uint8_t>> {
      const auto found = files.find(name);
      if (found == files.end()) return std::nullopt;
      return found->second;
    });
  } catch (const std::exception& error) {
    problem = error.what();
    return 0;
  }
  if (built != image) Swap(std::move(built));
  return 1;
}

EMSCRIPTEN_KEEPALIVE int zelvo_studio_open_intro_song() {
  const auto song = EmbeddedSong();
  if (zelvo_studio_decompile(song.data(), song.size()) == 0) return 0;
  SetFile("sequence.txt", std::string_view(kSourceSequence, sizeof kSourceSequence));
  SetFile("patterns.txt", std::string_view(kSourcePatterns, sizeof kSourcePatterns));
  SetFile("macros.txt", std::string_view(kSourceMacros, sizeof kSourceMacros));
  return zelvo_studio_build();
}

EMSCRIPTEN_KEEPALIVE const char* zelvo_studio_problem() { return problem.c_str(); }
EMSCRIPTEN_KEEPALIVE const uint8_t* zelvo_studio_module() { return image.data(); }
EMSCRIPTEN_KEEPALIVE size_t zelvo_studio_module_size() { return image.size(); }

// Plays from the start of sequence step `step` (clamped to the sequence): 1 when the sound runs.
EMSCRIPTEN_KEEPALIVE int zelvo_studio_play_step(int step) {
  if (!player.Loaded()) return 0;
  StopSound();
  player.SeekToStep(step < 0 ? 0u : static_cast<uint32_t>(step));
  return StartSound() ? 1 : 0;
}

// Stops the sound where it is heard; play goes on from there.
EMSCRIPTEN_KEEPALIVE void zelvo_studio_pause() {
  if (!playing) return;
  const uint64_t heard = HeardFrame();
  StopSound();
  player.SeekToFrame(heard);
}
EMSCRIPTEN_KEEPALIVE int zelvo_studio_play() {
  if (!player.Loaded()) return 0;
  return StartSound() ? 1 : 0;
}
EMSCRIPTEN_KEEPALIVE int zelvo_studio_playing() { return playing ? 1 : 0; }
EMSCRIPTEN_KEEPALIVE uint32_t zelvo_studio_sequence_length() { return player.SequenceLength(); }
EMSCRIPTEN_KEEPALIVE uint32_t zelvo_studio_heard_step() {
  const HeardTick heard = playing ? live.Heard() : HeardTick{};
  return heard.known ? heard.step : player.Position().sequenceStep;
}
EMSCRIPTEN_KEEPALIVE uint32_t zelvo_studio_heard_row() {
  const HeardTick heard = playing ? live.Heard() : HeardTick{};
  return heard.known ? heard.row : player.Position().row;
}
EMSCRIPTEN_KEEPALIVE double zelvo_studio_step_frame(int step) {
  return static_cast<double>(player.StepStartFrame(step < 0 ? 0u : static_cast<uint32_t>(step)));
}

}  // extern "C"
