// Builds an FC14 module from a source folder: the text files, then the waveforms (files of the folder,
// or the waveform code the program gives), laid out as an image and checked as the loader checks it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "fc14text/song_source.h"
#include "fc14text/song_text_reader.h"
#include "fc14text/waveform_code.h"

namespace zelvo {

// The files of a source folder by name relative to it; nullopt when there is no such file.
using SourceFileReader = std::function<std::optional<std::vector<uint8_t>>(const std::string& name)>;

// A reader of the files in `folder`.
SourceFileReader FolderFileReader(const std::filesystem::path& folder);

// Fills the sample and wavetable bytes of `song` from `code`, for every sample and wavetable its layout
// declares; throws SongSourceError if the code has none or the wrong size.
void SynthesiseSongWaveforms(SongSource& song, const WaveformCode& code);

// Fills the sample and wavetable bytes of `song`: from the file that the layout names, else from the
// waveform `code` (which needs the folder's waveforms.cpp; without code such a line is refused); throws
// SongSourceError.
void FillSongWaveforms(SongSource& song, const SourceFileReader& files, const WaveformCode* code);

// Parses `texts`, fills the waveforms from `files` (and `code`), and returns the module image; throws
// SongSourceError for bad text, missing or ill-sized waveforms, or an image the loader would refuse.
std::vector<uint8_t> BuildModule(const SongTexts& texts, const SourceFileReader& files,
                                 const WaveformCode* code = nullptr);

// Reads the source in `folder` and returns the module image; throws SongSourceError.
std::vector<uint8_t> BuildSongModule(const std::filesystem::path& folder, const WaveformCode* code = nullptr);

// What a build from a source folder gives: the image, or the one-line reason ("patterns.txt:3:7: ...").
struct ModuleBuild {
  bool ok = false;
  std::vector<uint8_t> image;
  std::string error;
};

// Builds the module of the source folder `folder` in memory; never throws.
ModuleBuild BuildModuleFromSource(const std::filesystem::path& folder, const WaveformCode* code = nullptr);

}  // namespace zelvo
