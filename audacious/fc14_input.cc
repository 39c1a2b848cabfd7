// The Audacious input plugin: FC14 modules through libzelvo-fc14. A file is ours by its content (the
// library's probe of the header), whatever its name; the playlist shows the file name as the title, the
// length of what plays and the module's facts; playing renders with the library and seeks exactly with
// its frame seek. The sound options live in Audacious' configuration, section "zelvo-fc14", and reach
// the next song played.
#include <zelvo/fc14.h>

#include <libaudcore/audstrings.h>
#include <libaudcore/interface.h>
#include <libaudcore/plugin.h>
#include <libaudcore/preferences.h>
#include <libaudcore/runtime.h>

#include <cstdint>
#include <vector>

namespace {

constexpr const char* kSection = "zelvo-fc14";
// 100 ms per write: short enough that a stop or a seek is answered at once.
constexpr size_t kFramesPerWrite = ZELVO_FC14_SAMPLE_RATE / 10;

const char* const kDefaults[] = {
    "stereo", "100",  // percent, as fcplay's --stereo
    "filter", "0",    // ZELVO_FC14_FILTER_*
    "led", "FALSE",
    "endless", "FALSE",
    "passes", "1",
    nullptr};

const char* const kExtensions[] = {"fc14", "fc", nullptr};

const ComboItem kFilters[] = {
    ComboItem("None (the bare mix)", ZELVO_FC14_FILTER_NONE),
    ComboItem("A500", ZELVO_FC14_FILTER_A500),
    ComboItem("A1200", ZELVO_FC14_FILTER_A1200),
};

const PreferencesWidget kWidgets[] = {
    WidgetLabel("<b>Sound</b>"),
    WidgetSpin("Stereo separation:", WidgetInt(kSection, "stereo"), {0, 100, 1, "% (0: mono)"}),
    WidgetCombo("Amiga output filter:", WidgetInt(kSection, "filter"), {{kFilters}, nullptr}),
    WidgetCheck("LED filter (3.1 kHz low-pass)", WidgetBool(kSection, "led")),
    WidgetLabel("<b>Length</b>"),
    WidgetSpin("Passes through the song:", WidgetInt(kSection, "passes"), {1, 99, 1, ""}),
    WidgetCheck("Play without end", WidgetBool(kSection, "endless")),
};

const PluginPreferences kPreferences = {{kWidgets}, nullptr, nullptr, nullptr};

constexpr const char kAbout[] =
    "Plays Future Composer 1.4 (FC14) modules with libzelvo-fc14, the engine of the Zelvo! intro and "
    "fcplay: the same bytes as fcplay --render.";

// The handle of one song, closed when it goes.
struct Song {
  zelvo_fc14* handle = nullptr;
  Song() = default;
  Song(const Song&) = delete;
  Song& operator=(const Song&) = delete;
  ~Song() { zelvo_fc14_close(handle); }
};

// Loads the whole file into `song` with the sound options of the configuration; on failure, `reason`
// holds the library's one-line reason.
bool open_song(VFSFile& file, Song& song, String& reason) {
  if (file.fseek(0, VFS_SEEK_SET) != 0) {
    reason = String("the file cannot be read from its start");
    return false;
  }
  // One byte more than the largest module taken, so that a larger file is refused as too large.
  Index<char> bytes;
  bytes.resize(static_cast<int>(ZELVO_FC14_LARGEST_MODULE_BYTES) + 1);
  const int64_t got = file.fread(bytes.begin(), 1, bytes.len());
  bytes.remove(got > 0 ? static_cast<int>(got) : 0, -1);
  const char* why = nullptr;
  if (zelvo_fc14_open(bytes.begin(), static_cast<size_t>(bytes.len()), &song.handle, &why) != ZELVO_FC14_OK) {
    reason = String(why != nullptr ? why : "not an FC14 module");
    return false;
  }
  // The configuration's values are clamped to the library's ranges: a hand-edited file cannot fail a call.
  const int stereo = aud::clamp(aud_get_int(kSection, "stereo"), 0, 100);
  const int filter = aud::clamp(aud_get_int(kSection, "filter"), ZELVO_FC14_FILTER_NONE, ZELVO_FC14_FILTER_A1200);
  const int passes = aud::clamp(aud_get_int(kSection, "passes"), 1, 99);
  zelvo_fc14_set_stereo(song.handle, static_cast<uint32_t>(stereo));
  zelvo_fc14_set_filter(song.handle, filter);
  zelvo_fc14_set_led(song.handle, aud_get_bool(kSection, "led") ? 1 : 0);
  zelvo_fc14_set_loops(song.handle, aud_get_bool(kSection, "endless") ? 0u : static_cast<uint32_t>(passes));
  return true;
}

int frames_to_ms(uint64_t frames) {
  return static_cast<int>((frames * 1000 + ZELVO_FC14_SAMPLE_RATE / 2) / ZELVO_FC14_SAMPLE_RATE);
}

// The length shown and seekable: what plays, or one pass when the song plays without end.
uint64_t shown_frames(zelvo_fc14* song) {
  uint64_t total = 0, pass = 0;
  zelvo_fc14_total_frames(song, &total);
  zelvo_fc14_pass_length(song, nullptr, &pass);
  return total == UINT64_MAX ? pass : total;
}

// The module's facts, as fcplay --info tells them, for the file-info window's comment.
StringBuf facts(zelvo_fc14* song) {
  zelvo_fc14_info info{};
  zelvo_fc14_get_info(song, &info);
  return str_printf(
      "FC14 module of %llu bytes: %u sequence entries, %u patterns, %u frequency macros, %u volume macros; "
      "samples: %u of 10, %u bytes; wavetables: %u of 80, %u bytes; speed: %u ticks per row; one pass: "
      "%llu ticks, %.2f seconds",
      static_cast<unsigned long long>(info.module_bytes), info.sequence_entries, info.patterns,
      info.frequency_macros, info.volume_macros, info.samples_used, info.sample_bytes, info.wavetables_used,
      info.wavetable_bytes, info.speed, static_cast<unsigned long long>(info.pass_ticks),
      static_cast<double>(info.pass_frames) / ZELVO_FC14_SAMPLE_RATE);
}

}  // namespace

class Fc14Input final : public InputPlugin {
 public:
  constexpr Fc14Input()
      : InputPlugin({"Future Composer 1.4 (Zelvo)", nullptr, kAbout, &kPreferences, 0},
                    InputInfo().with_exts(kExtensions)) {}

  bool init() override {
    aud_config_set_defaults(kSection, kDefaults);
    return true;
  }

  // Ours when the header is an FC14 module's: a cut or damaged module whose header is whole is ours too,
  // so that playing it tells the library's reason rather than that no plugin reads it.
  bool is_our_file(const char*, VFSFile& file) override {
    char header[ZELVO_FC14_PROBE_BYTES];
    if (file.fread(header, 1, sizeof header) != static_cast<int64_t>(sizeof header)) return false;
    return zelvo_fc14_probe(header, sizeof header) == ZELVO_FC14_OK;
  }

  bool read_tag(const char* filename, VFSFile& file, Tuple& tuple, Index<char>*) override {
    const char *base = nullptr, *ext = nullptr;
    uri_parse(filename, &base, &ext, nullptr, nullptr);
    tuple.set_str(Tuple::Title, str_decode_percent(base, static_cast<int>(ext - base)));
    tuple.set_str(Tuple::Codec, "Future Composer 1.4 (FC14)");
    Song song;
    String reason;
    if (!open_song(file, song, reason)) {
      // A module that cannot be played stays in the playlist with the reason: Audacious' own failure
      // would only say that the file could not be decoded. Playing it tells the reason as an error.
      AUDERR("%s: %s\n", filename, static_cast<const char*>(reason));
      tuple.set_str(Tuple::Comment, str_printf("Cannot be played: %s", static_cast<const char*>(reason)));
      return true;
    }
    tuple.set_int(Tuple::Length, frames_to_ms(shown_frames(song.handle)));
    tuple.set_str(Tuple::Quality, "Stereo, 44 kHz, Paula emulation");
    tuple.set_int(Tuple::Channels, ZELVO_FC14_CHANNELS);
    tuple.set_int(Tuple::Bitrate, ZELVO_FC14_SAMPLE_RATE * ZELVO_FC14_CHANNELS * 16 / 1000);
    tuple.set_str(Tuple::Comment, facts(song.handle));
    return true;
  }

  bool play(const char* filename, VFSFile& file) override {
    Song song;
    String reason;
    if (!open_song(file, song, reason)) {
      AUDERR("%s: %s\n", filename, static_cast<const char*>(reason));
      aud_ui_show_error(str_printf("%s: %s", static_cast<const char*>(uri_to_display(filename)),
                                   static_cast<const char*>(reason)));
      return false;
    }
    const uint64_t seek_limit = shown_frames(song.handle);
    set_stream_bitrate(ZELVO_FC14_SAMPLE_RATE * ZELVO_FC14_CHANNELS * 16);
    open_audio(FMT_S16_NE, ZELVO_FC14_SAMPLE_RATE, ZELVO_FC14_CHANNELS);

    std::vector<int16_t> buffer(kFramesPerWrite * ZELVO_FC14_CHANNELS);
    while (!check_stop()) {
      const int seek_ms = check_seek();
      if (seek_ms >= 0) {
        // The frame whose time span holds the place asked for: 20 s is frame 882000, exactly.
        uint64_t frame = static_cast<uint64_t>(seek_ms) * ZELVO_FC14_SAMPLE_RATE / 1000;
        if (frame > seek_limit) frame = seek_limit;
        if (zelvo_fc14_seek_frame(song.handle, frame) != ZELVO_FC14_OK)
          AUDERR("%s: %s\n", filename, zelvo_fc14_error(song.handle));
      }
      const int64_t frames = zelvo_fc14_render(song.handle, buffer.data(), kFramesPerWrite);
      if (frames < 0) {
        AUDERR("%s: %s\n", filename, zelvo_fc14_error(song.handle));
        aud_ui_show_error(str_printf("%s: %s", static_cast<const char*>(uri_to_display(filename)),
                                     zelvo_fc14_error(song.handle)));
        return false;
      }
      if (frames == 0) break;
      write_audio(buffer.data(), static_cast<int>(frames) * ZELVO_FC14_CHANNELS * static_cast<int>(sizeof(int16_t)));
    }
    return true;
  }
};

// The one symbol Audacious looks up in a plugin.
__attribute__((visibility("default"))) Fc14Input aud_plugin_instance;
