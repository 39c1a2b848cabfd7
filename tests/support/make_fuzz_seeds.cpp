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
  const std::vector<std::vector<uint8_t>> seeds = FuzzSeedModules();
  for (size_t i = 0; i < seeds.size(); ++i) {
    if (!Write(dir + "/seed-" + std::to_string(i) + ".fc14", seeds[i])) {
      std::fprintf(stderr, "make-fuzz-seeds: cannot write into %s\n", dir.c_str());
      return 1;
    }
  }
  return 0;
}
