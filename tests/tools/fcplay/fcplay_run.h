// Running fcplay from a test: a shell command line in, exit status and everything printed out, and a
// scratch folder per test.
#pragma once

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace zelvo::testing {

struct RunResult {
  int status;            // exit code, or 128 + the signal that ended the process
  std::string output;    // stdout and stderr
};

// Runs a shell command line and collects what it prints (stderr too).
inline RunResult RunShell(const std::string& command) {
  std::FILE* pipe = popen(("{ " + command + "; } 2>&1").c_str(), "r");
  RunResult result{-1, {}};
  if (pipe == nullptr) return result;
  char buffer[4096];
  size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) result.output.append(buffer, n);
  const int status = pclose(pipe);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

// fcplay with the arguments (a shell word list).
inline RunResult RunFcplay(const std::string& args) { return RunShell(std::string(FCPLAY_PATH) + " " + args); }

inline std::vector<uint8_t> FileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void PutFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Signed 16-bit little-endian samples of a .raw file.
inline std::vector<int16_t> RawSamples(const std::filesystem::path& path) {
  const std::vector<uint8_t> bytes = FileBytes(path);
  std::vector<int16_t> samples(bytes.size() / 2);
  for (size_t i = 0; i < samples.size(); ++i) {
    samples[i] = static_cast<int16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
  }
  return samples;
}

class ScratchFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = std::filesystem::temp_directory_path() /
          ("fcplay-run-" + std::to_string(::getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::string Path(const std::string& name) const { return (dir / name).string(); }
  // Names in the folder that a render left behind as temporary files.
  std::vector<std::string> PartFiles() const {
    std::vector<std::string> found;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir)) {
      if (e.path().filename().string().find(".part-") != std::string::npos) found.push_back(e.path().string());
    }
    return found;
  }

  std::filesystem::path dir;
};

}  // namespace zelvo::testing
