// The facts of a loaded module, and their text and JSON forms.
#include "player/module_facts.h"

#include <cstdio>

#include "replayer/fc14_format.h"

namespace zelvo {

namespace {

constexpr double kTicksPerSecond = 50.0;

// A JSON string literal of any bytes (file names are not always UTF-8 text; other bytes pass as they are).
std::string JsonString(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    // The cast to unsigned char makes bytes from 0x80 up compare as large values, so they pass
    // unchanged instead of being caught by the control-character test.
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

// Divides by kTicksPerSecond, so a pass of 1500 ticks reports as 30.00 seconds.
double PassSeconds(const ModuleFacts& facts) { return static_cast<double>(facts.passTicks) / kTicksPerSecond; }

}  // namespace

ModuleFacts GatherModuleFacts(const Replayer& loaded) {
  const SongData& song = loaded.song;
  ModuleFacts facts{};
  facts.sequenceEntries = loaded.sequenceCount;
  facts.patterns = loaded.patternCount;
  facts.frequencyMacros = loaded.frequencyMacroCount;
  facts.volumeMacros = loaded.volumeMacroCount;
  uint32_t end = 0;
  for (int i = 0; i < kSampleEntries; ++i) {
    const SampleEntry& e = song.SampleTable[i];
    // Entries shorter than 2 words count neither as samples nor as wavetables, and they do not
    // move the end.
    if (e.length < 2) continue;
    // A sample is followed by its 2-byte tail; wavetables lie back to back.
    const uint32_t room = 2u * e.length + (i < kSampleCount ? 2u : 0u);
    if (i < kSampleCount) {
      ++facts.samplesUsed;
      facts.sampleBytes += room;
    } else {
      ++facts.wavetablesUsed;
    }
    // This is overwritten by each used entry in table order, so it ends as the end of the last
    // used entry, not the largest end.
    end = e.start + room;
  }
  // Everything below that end that is not a used sample's bytes is counted as wavetable bytes.
  facts.wavetableBytes = end - facts.sampleBytes;
  facts.sampleDataBytes = end;
  const uint8_t firstSpeed = song.sequences[0].bytes[kSequenceSpeedByte];
  // The speed comes from sequence entry 0 only; a speed byte of 0 falls back to 3 ticks per row.
  facts.ticksPerRow = firstSpeed != 0 ? firstSpeed : 3u;
  return facts;
}

std::string ModuleFactsText(const std::string& name, const ModuleFacts& f) {
  // Everything but the name has a bounded length.
  char counts[640];
  std::snprintf(counts, sizeof counts,
                " (%zu bytes)\n"
                "sequence entries: %u\n"
                "patterns: %u\n"
                "frequency macros: %u\n"
                "volume macros: %u\n"
                "samples: %d of %d, %u bytes\n"
                "wavetables: %d of %d, %u bytes\n"
                "sample data: %u bytes\n"
                "speed: %u ticks per row\n"
                "one pass: %llu ticks, %.2f seconds\n",
                f.moduleBytes, f.sequenceEntries, f.patterns, f.frequencyMacros, f.volumeMacros, f.samplesUsed,
                kSampleCount, f.sampleBytes, f.wavetablesUsed, kWavetableCount, f.wavetableBytes, f.sampleDataBytes,
                f.ticksPerRow, static_cast<unsigned long long>(f.passTicks), PassSeconds(f));
  // The counts text begins with " (", so the size follows the name in parentheses on the first
  // line.
  return "module: " + name + counts;
}

std::string ModuleFactsJson(const std::string& name, const ModuleFacts& f) {
  char counts[640];
  std::snprintf(counts, sizeof counts,
                ",\"bytes\":%zu,\"sequenceEntries\":%u,\"patterns\":%u,\"frequencyMacros\":%u,"
                "\"volumeMacros\":%u,\"samples\":%d,\"sampleBytes\":%u,\"wavetables\":%d,\"wavetableBytes\":%u,"
                "\"sampleDataBytes\":%u,\"speed\":%u,\"passTicks\":%llu,\"passSeconds\":%.2f}\n",
                f.moduleBytes, f.sequenceEntries, f.patterns, f.frequencyMacros, f.volumeMacros, f.samplesUsed,
                f.sampleBytes, f.wavetablesUsed, f.wavetableBytes, f.sampleDataBytes, f.ticksPerRow,
                static_cast<unsigned long long>(f.passTicks), PassSeconds(f));
  // The counts text opens with a comma and closes the object with "}" and a newline, completing
  // the object begun here.
  return "{\"module\":" + JsonString(name) + counts;
}

}  // namespace zelvo
