// Writes the fuzzers' seed corpus: a few valid modules of different shapes, one file each; with
// --texts, their decompiled source as the song-source fuzzer reads it (the four texts and the bytes of
// the first waveform file, separated by form feeds).
#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/fc14_image.h"
#include "fc14text/song_decompiler.h"

namespace {

using namespace zelvo::testing;

bool Write(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return std::fclose(file) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
  const bool texts = argc == 3 && std::string(argv[1]) == "--texts";
  if (argc != 2 && !texts) {
    std::fprintf(stderr, "usage: make-fuzz-seeds [--texts] DIR\n");
    return 2;
  }
  const std::string dir = argv[argc - 1];
  std::vector<std::vector<uint8_t>> seeds = FuzzSeedModules();
  if (texts) {
    for (std::vector<uint8_t>& seed : seeds) {
      const zelvo::DecompiledSong song = zelvo::DecompileModule(seed.data(), seed.size());
      std::string joined = song.texts.layout + '\f' + song.texts.macros + '\f' + song.texts.patterns + '\f' + song.texts.sequence + '\f';
      if (!song.files.empty()) joined.append(song.files[0].bytes.begin(), song.files[0].bytes.end());
      seed.assign(joined.begin(), joined.end());
    }
  }
  for (size_t i = 0; i < seeds.size(); ++i) {
    if (!Write(dir + "/seed-" + std::to_string(i) + (texts ? ".txt" : ".fc14"), seeds[i])) {
      std::fprintf(stderr, "make-fuzz-seeds: cannot write into %s\n", dir.c_str());
      return 1;
    }
  }
  return 0;
}
