// fc14-build: builds an FC14 module from a song source folder (layout, macros, patterns, sequence and
// the waveform code linked into this tool) and writes it to a file.
//
//   fc14-build SOURCE-FOLDER OUTPUT.fc14
#include <cstdio>
#include <fstream>
#include <string>

#include "tools/fc14-build/song_module_builder.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: fc14-build SOURCE-FOLDER OUTPUT.fc14\n");
    return 2;
  }
  std::vector<uint8_t> image;
  try {
    image = zelvo::BuildSongModule(argv[1]);
  } catch (const zelvo::SongSourceError& error) {
    std::fprintf(stderr, "fc14-build: %s\n", error.what());
    return 1;
  }
  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
  out.close();
  if (!out) {
    std::fprintf(stderr, "fc14-build: cannot write %s\n", argv[2]);
    return 1;
  }
  std::printf("fc14-build: wrote %s (%zu bytes)\n", argv[2], image.size());
  return 0;
}
