// Builds a module from a song source: parse the texts, take the waveforms from files or code, lay out
// the image, and check it as the loader would.
#include "fc14text/song_module_builder.h"

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

#include "replayer/module_loader.h"
#include "fc14text/fc14_image_writer.h"
#include "fc14text/waveform_file.h"

namespace zelvo {
namespace {

// Besides naming the file in error messages, this name is looked up through the reader to decide
// whether the folder has waveform code at all.
constexpr const char* kWaveformCode = "waveforms.cpp";   // a folder's waveform code, which the program carries built

// When the origin names no file, the bytes came from the waveform code, so the message blames
// waveforms.cpp instead of an empty file name.
void CheckSize(const std::vector<int8_t>& bytes, size_t needed, const std::string& what, const WaveformOrigin& origin) {
  if (bytes.size() != needed) {
    throw SongSourceError(origin.origin + ": " + (origin.file.empty() ? std::string(kWaveformCode) : origin.file) +
                          " gives " + std::to_string(bytes.size()) + " bytes for " + what + ", its length needs " +
                          std::to_string(needed));
  }
}

// Both a reader that cannot supply the file and a decoder that throws std::runtime_error are
// reported as a SongSourceError prefixed with the origin and file name.
std::vector<int8_t> ReadWaveform(const SourceFileReader& files, const WaveformOrigin& origin) {
  const std::optional<std::vector<uint8_t>> file = files(origin.file);
  if (!file) throw SongSourceError(origin.origin + ": " + origin.file + " cannot be read");
  try {
    return DecodeWaveformFile(origin.file, *file);
  } catch (const std::runtime_error& error) {
    throw SongSourceError(origin.origin + ": " + origin.file + ": " + error.what());
  }
}

}  // namespace

// The folder is captured by value, so the reader stays usable after the caller's path is gone; a
// file that cannot be opened, or whose read goes bad, yields nullopt.
SourceFileReader FolderFileReader(const std::filesystem::path& folder) {
  return [folder](const std::string& name) -> std::optional<std::vector<uint8_t>> {
    std::ifstream in(folder / name, std::ios::binary);
    if (!in) return std::nullopt;
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    return bytes;
  };
}

// A sample is given its room minus 2 bytes (room 10 asks the code for 8), while a wavetable is
// given its whole room; slots with zero room are skipped, and each result must match the size
// asked for.
void SynthesiseSongWaveforms(SongSource& song, const WaveformCode& code) {
  for (int i = 0; i < kSampleCount; ++i) {
    const auto index = static_cast<size_t>(i);
    const uint32_t room = SampleRoom(song.samples[index].length);
    if (room == 0) continue;
    song.sampleBytes[index] = code.sample(i, room - 2);
    CheckSize(song.sampleBytes[index], room - 2, "sample " + std::to_string(i), song.sampleOrigins[index]);
  }
  for (int i = 0; i < kWavetableCount; ++i) {
    const auto index = static_cast<size_t>(i);
    const size_t bytes = WavetableRoom(song.wavetableLengths[index]);
    if (bytes == 0) continue;
    song.wavetableBytes[index] = code.wavetable(i, bytes);
    CheckSize(song.wavetableBytes[index], bytes, "wavetable " + std::to_string(i), song.wavetableOrigins[index]);
  }
}

// The first pass reads every slot that names a file and only notes whether any slot still needs
// code; the code is run once, after all files have been read and checked.
void FillSongWaveforms(SongSource& song, const SourceFileReader& files, const WaveformCode* code) {
  bool fromCode = false;
  const auto fill = [&](std::vector<int8_t>& bytes, size_t needed, const WaveformOrigin& origin, const std::string& what) {
    // A sample whose room is 2 also needs 0 bytes, so it lands here, and naming a file for it is
    // an error.
    if (needed == 0) {
      if (!origin.file.empty()) throw SongSourceError(origin.origin + ": " + what + " is shorter than 2 words and takes no file");
      return;
    }
    if (origin.file.empty()) {
      fromCode = true;
      return;
    }
    bytes = ReadWaveform(files, origin);
    CheckSize(bytes, needed, what, origin);
  };
  for (size_t i = 0; i < kSampleCount; ++i) {
    const uint32_t room = SampleRoom(song.samples[i].length);
    fill(song.sampleBytes[i], room == 0 ? 0 : room - 2, song.sampleOrigins[i], "sample " + std::to_string(i));
  }
  for (size_t i = 0; i < kWavetableCount; ++i) {
    fill(song.wavetableBytes[i], WavetableRoom(song.wavetableLengths[i]), song.wavetableOrigins[i], "wavetable " + std::to_string(i));
  }
  // When every needed waveform came from files, neither the waveforms.cpp check nor `code` is
  // needed, so `code` may be null.
  if (!fromCode) return;
  // What has no file comes from the waveform code that the program carries: the code of the folder.
  const char* const noCode = !files(kWaveformCode) ? "the folder has no waveforms.cpp"
                             : code == nullptr      ? "this program runs no waveforms.cpp"
                                                    : nullptr;
  // Any slot that set fromCode also meets one of these conditions, so this branch always throws,
  // and past it `code` is non-null.
  if (noCode != nullptr) {
    for (size_t i = 0; i < kSampleCount; ++i) {
      if (song.sampleOrigins[i].file.empty() && SampleRoom(song.samples[i].length) != 0) {
        throw SongSourceError(song.sampleOrigins[i].origin + ": sample " + std::to_string(i) + " names no file and " +
                              noCode + "; expected a file name (.wav or .raw) after the repeat length");
      }
    }
    for (size_t i = 0; i < kWavetableCount; ++i) {
      if (song.wavetableOrigins[i].file.empty() && WavetableRoom(song.wavetableLengths[i]) != 0) {
        throw SongSourceError(song.wavetableOrigins[i].origin + ": wavetable " + std::to_string(i) + " names no file and " +
                              noCode + "; expected a file name (.wav or .raw) after the length");
      }
    }
  }
  // The code runs on a copy whose file-backed entries are cleared, and only the slots without a
  // file are moved back, so the bytes read from files are never overwritten.
  SongSource synthesised = song;
  for (size_t i = 0; i < kSampleCount; ++i) {
    if (!song.sampleOrigins[i].file.empty()) synthesised.samples[i] = {};
  }
  for (size_t i = 0; i < kWavetableCount; ++i) {
    if (!song.wavetableOrigins[i].file.empty()) synthesised.wavetableLengths[i] = 0;
  }
  SynthesiseSongWaveforms(synthesised, *code);
  for (size_t i = 0; i < kSampleCount; ++i) {
    if (song.sampleOrigins[i].file.empty()) song.sampleBytes[i] = std::move(synthesised.sampleBytes[i]);
  }
  for (size_t i = 0; i < kWavetableCount; ++i) {
    if (song.wavetableOrigins[i].file.empty()) song.wavetableBytes[i] = std::move(synthesised.wavetableBytes[i]);
  }
}

// Parsing, filling, writing and checking must run in this order; the image is checked just as the
// loader would check it, and a refusal is reported against layout.txt.
std::vector<uint8_t> BuildModule(const SongTexts& texts, const SourceFileReader& files, const WaveformCode* code) {
  SongSource song;
  ParseSongTexts(texts, song);
  FillSongWaveforms(song, files, code);
  std::vector<uint8_t> image = WriteFc14Image(song);
  const ModuleCheck check = CheckModule(image.data(), image.size());
  if (!check.ok) throw SongSourceError(std::string("layout.txt:1:1: the module would be refused: ") + check.problem);
  return image;
}

std::vector<uint8_t> BuildSongModule(const std::filesystem::path& folder, const WaveformCode* code) {
  return BuildModule(ReadSongTexts(folder), FolderFileReader(folder), code);
}

// Every std::exception, whether a source error or a failure to read or write, becomes the text of
// build.error; ok is set only after an image has been built.
ModuleBuild BuildModuleFromSource(const std::filesystem::path& folder, const WaveformCode* code) {
  ModuleBuild build;
  try {
    build.image = BuildSongModule(folder, code);
    build.ok = true;
  } catch (const std::exception& error) {
    build.error = error.what();
  }
  return build;
}

}  // namespace zelvo
