// Ogg Vorbis written through libvorbis and libogg, so that the comment header carries any tag (libsndfile
// reaches only its fixed set of names): 44100 Hz stereo at a VBR quality, pages written to a descriptor.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace zelvo::fcplay {

class OggVorbisEncoder {
 public:
  OggVorbisEncoder();
  ~OggVorbisEncoder();
  OggVorbisEncoder(const OggVorbisEncoder&) = delete;
  OggVorbisEncoder& operator=(const OggVorbisEncoder&) = delete;

  // Starts a stream on `fd` at quality 0..10 with the comments in order and writes its three headers;
  // false with a one-line reason on failure.
  bool Start(int fd, double quality, const std::vector<std::pair<std::string, std::string>>& comments,
             std::string& problem);
  // Encodes stereo frames (left, right); false on a write error.
  bool Write(const int16_t* frames, size_t count, std::string& problem);
  // Ends the stream and writes its last pages.
  bool Finish(std::string& problem);

 private:
  struct State;
  State* state_ = nullptr;
};

}  // namespace zelvo::fcplay
