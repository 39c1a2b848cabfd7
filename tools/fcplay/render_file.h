// A sound file being written by fcplay: WAV, FLAC and Ogg Vorbis through libsndfile, bare frames for
// .raw, a WAV stream for "-" (standard output). A file is written under a temporary name beside its
// target and renamed only when complete, so an error or an interruption never leaves a truncated file
// under the target's name, nor harms a file that was there.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace zelvo::fcplay {

enum class SoundFileKind { kWav, kFlac, kOgg, kRaw };

// Whether this build links the sound file libraries (libsndfile, libFLAC, libvorbis, libebur128): FLAC,
// Ogg Vorbis, tags and loudness need them; WAV and raw files are written without.
#if ZELVO_FCPLAY_CODECS
inline constexpr bool kHaveCodecs = true;
#else
inline constexpr bool kHaveCodecs = false;
#endif

// The kind a file name asks for by its extension ("-" is a WAV stream); false for any other name.
bool SoundFileKindOf(const std::string& path, SoundFileKind& kind);

// What a file carries besides its frames: Vorbis comments (in FLAC and Ogg always; in WAV, as far as its
// INFO list has names for them, only when wavInfo is set) and the loop (LOOPSTART and LOOPLENGTH in
// frames; a smpl chunk in WAV).
struct SoundTags {
  std::vector<std::pair<std::string, std::string>> comments;
  bool wavInfo = false;
  bool haveLoop = false;
  uint64_t loopStart = 0;
  uint64_t loopLength = 0;
};

// Writes `size` bytes to `path` as a sound file is written (under a temporary name renamed once complete;
// a device or a pipe in place). False with a one-line reason in `problem`, and nothing under the name.
bool WriteWholeFile(const std::string& path, const uint8_t* data, size_t size, std::string& problem);

class OggVorbisEncoder;

class SoundFileWriter {
 public:
  SoundFileWriter();
  ~SoundFileWriter();   // abandons an uncommitted file
  SoundFileWriter(const SoundFileWriter&) = delete;
  SoundFileWriter& operator=(const SoundFileWriter&) = delete;

  // Opens `path` for `frames` stereo frames at 44100 Hz (quality: Ogg Vorbis, 0..10) with its tags (raw
  // files and the WAV stream carry none). On failure returns false with a one-line reason in `problem`.
  bool Open(const std::string& path, SoundFileKind kind, uint64_t frames, double quality, const SoundTags& tags,
            std::string& problem);
  // The keys of `tags` that the file's kind had no place for (WAV's INFO list knows a few names only).
  const std::vector<std::string>& LeftOut() const { return leftOut_; }
  // Appends frames (left, right, native order); false on a write error.
  bool Write(const int16_t* frames, size_t count, std::string& problem);
  // Finishes the file and gives it its name; false (and nothing under the name) on an error.
  bool Commit(std::string& problem) { return Finish(problem) && Publish(problem); }
  // The two halves of Commit, for a render of several files that names them only when all are complete:
  // Finish writes out and syncs the temporary file, Publish renames it to the target.
  bool Finish(std::string& problem);
  bool Publish(std::string& problem);
  // Removes the temporary file, if any.
  void Abandon();

 private:
  std::string target_;
  std::string temporary_;   // empty when writing in place (standard output, a device)
  SoundFileKind kind_ = SoundFileKind::kRaw;
  int fd_ = -1;
  void* sndfile_ = nullptr;   // SNDFILE*
  std::unique_ptr<OggVorbisEncoder> ogg_;
  std::vector<std::pair<std::string, std::string>> flacComments_;   // written into the file once it is complete
  std::vector<std::string> leftOut_;
  bool toStdout_ = false;
  bool committed_ = false;
};

}  // namespace zelvo::fcplay
