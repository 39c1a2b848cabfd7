// Writes the fuzzer's seed corpus: a few valid modules of different shapes, one file each.
#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/fc14_image.h"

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
  if (argc != 2) {
    std::fprintf(stderr, "usage: make-fuzz-seeds DIR\n");
    return 2;
  }
  const std::string dir = argv[1];
  std::vector<std::vector<uint8_t>> seeds;
  seeds.push_back(FourVoiceSong().Build());

  Fc14Image minimal;
  minimal.sequence = {SameForAllVoices(0, 1)};
  seeds.push_back(minimal.Build());

  Fc14Image macros = FourVoiceSong();
  macros.frequencyMacros.push_back(MakeMacro({0xE8, 0x00, 0xE7, 0x05, 0xEA, 0x80, 0x10, 0xE9, 0, 0, 0xE3, 9, 9, 0x85, 0xE0, 0x0D}));
  macros.volumeMacros.push_back(MakeMacro({0, 4, 1, 40, 0, 0xEA, 0x81, 0xFF, 0xE8, 0xFF, 0xE0, 0x02}));
  macros.patterns.push_back(MakePattern({{0x7F, 0xC4}, {0x49, 0x80}}));
  seeds.push_back(macros.Build());

  for (size_t i = 0; i < seeds.size(); ++i) {
    if (!Write(dir + "/seed-" + std::to_string(i) + ".fc14", seeds[i])) {
      std::fprintf(stderr, "make-fuzz-seeds: cannot write into %s\n", dir.c_str());
      return 1;
    }
  }
  return 0;
}
