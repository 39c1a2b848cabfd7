// libFuzzer target for fc14text's text source. Input that starts with "FC14" is a module: if the
// loader takes it, it must decompile into a source that builds the same bytes (the decompiler checks
// this itself and throws std::logic_error otherwise, which ends the run). Any other input is a source
// folder: layout, macros, patterns, sequence and the bytes of every waveform file, separated by form
// feeds; it must build a module or give a SongSourceError, never crash.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fc14text/song_decompiler.h"
#include "fc14text/song_module_builder.h"

namespace {

constexpr char kSeparator = '\f';

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size >= 4 && data[0] == 'F' && data[1] == 'C' && data[2] == '1' && data[3] == '4') {
    try {
      zelvo::DecompileModule(data, size);
    } catch (const zelvo::SongSourceError&) {   // refused by the loader: nothing to take apart
    }
    return 0;
  }
  std::vector<std::string> parts(5);
  size_t part = 0;
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == static_cast<uint8_t>(kSeparator) && part + 1 < parts.size()) {
      ++part;
    } else {
      parts[part].push_back(static_cast<char>(data[i]));
    }
  }
  const zelvo::SongTexts texts{parts[0], parts[1], parts[2], parts[3]};
  const std::vector<uint8_t> file(parts[4].begin(), parts[4].end());
  const zelvo::SourceFileReader files = [&file](const std::string& name) -> std::optional<std::vector<uint8_t>> {
    if (name == "waveforms.cpp") return std::nullopt;   // no waveform code here: files only
    return file;
  };
  try {
    zelvo::BuildModule(texts, files);
  } catch (const zelvo::SongSourceError&) {
  }
  return 0;
}
