// The facts of a module, read from its loaded tables.
#include "tools/fcplay/module_info.h"

#include <cstdio>
#include <memory>
#include <string>

#include "replayer/offline_song.h"
#include "tools/fcplay/fcplay_options.h"

namespace zelvo::fcplay {

namespace {

// The counts and byte sizes that --info prints, filled in by FactsOf.
struct ModuleFacts {
  uint32_t sequenceEntries, patterns, frequencyMacros, volumeMacros;
  int samples, wavetables;
  uint32_t sampleBytes, wavetableBytes, sampleDataBytes;
  uint32_t speed;
};

// Walks the whole sample table; entries shorter than 2 are taken as empty and skipped. A length is
// in 16-bit words, so an entry holds 2 * length bytes, and each of the first kSampleCount entries
// (the samples) takes 2 bytes more; the rest count as wavetables.
ModuleFacts FactsOf(const Replayer& loaded) {
  const SongData& song = loaded.song;
  ModuleFacts facts{loaded.sequenceCount, loaded.patternCount, loaded.frequencyMacroCount,
                    loaded.volumeMacroCount, 0, 0, 0, 0, 0, 0};
  uint32_t end = 0;
  for (int i = 0; i < kSampleEntries; ++i) {
    const SampleEntry& e = song.SampleTable[i];
    if (e.length < 2) continue;
    const uint32_t room = 2u * e.length + (i < kSampleCount ? 2u : 0u);
    if (i < kSampleCount) {
      ++facts.samples;
      facts.sampleBytes += room;
    } else {
      ++facts.wavetables;
    }
    // end comes from the last non-empty entry, so sampleDataBytes is the span up to it and
    // wavetableBytes is that span minus the samples. Example: a sample of length 100 at 0 takes
    // 202, a wavetable of length 16 at 202 takes 32, giving end 234 and 32 wavetable bytes.
    end = e.start + room;
  }
  facts.sampleDataBytes = end;
  facts.wavetableBytes = end - facts.sampleBytes;
  // Byte 12 of the first sequence entry holds the speed; 0 there is shown as 3.
  const uint8_t firstSpeed = song.sequences[0].bytes[12];
  facts.speed = firstSpeed != 0 ? firstSpeed : 3u;
  return facts;
}

// A JSON string literal of any bytes (file names are not always UTF-8 text; other bytes pass as they are).
std::string JsonString(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u < 0x20) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", u);
      out += escape;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

}  // namespace

void PrintModuleInfo(const PlaylistEntry& entry, const SongPlayer& player, bool json) {
  auto song = std::make_unique<OfflineSong>();
  // The tables are read from a second load of the bytes into an offline song; player supplies only
  // the length of one pass.
  LoadOfflineSong(*song, entry.bytes.data(), entry.bytes.size());
  const ModuleFacts f = FactsOf(song->replayer);
  const auto passTicks = static_cast<unsigned long long>(player.PassTicks());
  // The tick count stays exact in passTicks; the seconds are derived from it for display with two
  // decimals.
  const double passSeconds = static_cast<double>(passTicks) / kTicksPerSecond;
  if (json) {
    std::printf(
        "{\"module\":%s,\"bytes\":%zu,\"sequenceEntries\":%u,\"patterns\":%u,\"frequencyMacros\":%u,"
        "\"volumeMacros\":%u,\"samples\":%d,\"sampleBytes\":%u,\"wavetables\":%d,\"wavetableBytes\":%u,"
        "\"sampleDataBytes\":%u,\"speed\":%u,\"passTicks\":%llu,\"passSeconds\":%.2f}\n",
        JsonString(entry.name).c_str(), entry.bytes.size(), f.sequenceEntries, f.patterns, f.frequencyMacros,
        f.volumeMacros, f.samples, f.sampleBytes, f.wavetables, f.wavetableBytes, f.sampleDataBytes, f.speed,
        passTicks, passSeconds);
    return;
  }
  std::printf("module: %s (%zu bytes)\n", entry.name.c_str(), entry.bytes.size());
  std::printf("sequence entries: %u\n", f.sequenceEntries);
  std::printf("patterns: %u\n", f.patterns);
  std::printf("frequency macros: %u\n", f.frequencyMacros);
  std::printf("volume macros: %u\n", f.volumeMacros);
  std::printf("samples: %d of %d, %u bytes\n", f.samples, kSampleCount, f.sampleBytes);
  std::printf("wavetables: %d of %d, %u bytes\n", f.wavetables, kWavetableCount, f.wavetableBytes);
  std::printf("sample data: %u bytes\n", f.sampleDataBytes);
  std::printf("speed: %u ticks per row\n", f.speed);
  std::printf("one pass: %llu ticks, %.2f seconds\n", passTicks, passSeconds);
}

}  // namespace zelvo::fcplay
