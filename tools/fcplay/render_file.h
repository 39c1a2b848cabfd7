// A sound file being written by fcplay: WAV, FLAC and Ogg Vorbis through libsndfile, bare frames for
// .raw, a WAV stream for "-" (standard output). A file is written under a temporary name beside its
// target and renamed only when complete, so an error or an interruption never leaves a truncated file
// under the target's name, nor harms a file that was there.
#pragma once

#include <cstdint>
#include <string>

namespace zelvo::fcplay {

enum class SoundFileKind { kWav, kFlac, kOgg, kRaw };

// The kind a file name asks for by its extension ("-" is a WAV stream); false for any other name.
bool SoundFileKindOf(const std::string& path, SoundFileKind& kind);

class SoundFileWriter {
 public:
  SoundFileWriter() = default;
  ~SoundFileWriter();   // abandons an uncommitted file
  SoundFileWriter(const SoundFileWriter&) = delete;
  SoundFileWriter& operator=(const SoundFileWriter&) = delete;

  // Opens `path` for `frames` stereo frames at 44100 Hz (quality: Ogg Vorbis, 0..10). On failure
  // returns false with a one-line reason in `problem`.
  bool Open(const std::string& path, SoundFileKind kind, uint64_t frames, double quality, std::string& problem);
  // Appends frames (left, right, native order); false on a write error.
  bool Write(const int16_t* frames, size_t count, std::string& problem);
  // Finishes the file and gives it its name; false (and nothing under the name) on an error.
  bool Commit(std::string& problem);
  // Removes the temporary file, if any.
  void Abandon();

 private:
  std::string target_;
  std::string temporary_;   // empty when writing in place (standard output, a device)
  SoundFileKind kind_ = SoundFileKind::kRaw;
  int fd_ = -1;
  void* sndfile_ = nullptr;   // SNDFILE*
  bool toStdout_ = false;
  bool committed_ = false;
};

}  // namespace zelvo::fcplay
