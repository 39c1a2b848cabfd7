// The Ogg Vorbis encoder: libvorbisenc's VBR mode, the analysis loop of libvorbis's own example, and
// every page written out as it is made.
#include "tools/fcplay/ogg_vorbis_encoder.h"

#include <ogg/ogg.h>
#include <unistd.h>
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cerrno>
#include <random>

#include "tools/common/write_all.h"
#include "tools/fcplay/write_problem.h"

namespace zelvo::fcplay {

// Start fills this in. Every field is used only after Start, since Write and Finish dereference
// state_ without a check. begun is set once dsp, block and stream have been initialised, so the
// destructor clears those three only then. info and comment are initialised first thing in Start
// and are always cleared.
struct OggVorbisEncoder::State {
  int fd = -1;
  vorbis_info info;
  vorbis_comment comment;
  vorbis_dsp_state dsp;
  vorbis_block block;
  ogg_stream_state stream;
  bool begun = false;
};

namespace {

// One Ogg page, its header and its body.
bool WritePage(int fd, const ogg_page& page) {
  // Writes the header first, then the body, and stops at the first failed write. After a false
  // return, callers read errno through WriteProblem to word the reason.
  return tools::WriteAll(fd, page.header, static_cast<size_t>(page.header_len)) &&
         tools::WriteAll(fd, page.body, static_cast<size_t>(page.body_len));
}

}  // namespace

OggVorbisEncoder::OggVorbisEncoder() = default;

OggVorbisEncoder::~OggVorbisEncoder() {
  if (state_ == nullptr) return;
  if (state_->begun) {
    ogg_stream_clear(&state_->stream);
    vorbis_block_clear(&state_->block);
    vorbis_dsp_clear(&state_->dsp);
  }
  vorbis_comment_clear(&state_->comment);
  vorbis_info_clear(&state_->info);
  delete state_;
}

bool OggVorbisEncoder::Start(int fd, double quality,
                             const std::vector<std::pair<std::string, std::string>>& comments,
                             std::string& problem) {
  state_ = new State;
  State& s = *state_;
  s.fd = fd;
  vorbis_info_init(&s.info);
  vorbis_comment_init(&s.comment);
  // Maps quality 0..10 onto libvorbisenc's 0..1 scale, so 4 becomes 0.4. On refusal begun stays
  // false, and the destructor then clears only info and comment.
  if (vorbis_encode_init_vbr(&s.info, 2, 44100, static_cast<float>(quality / 10.0)) != 0) {
    problem = "the Vorbis encoder refused its settings";
    return false;
  }
  for (const auto& [key, value] : comments) vorbis_comment_add_tag(&s.comment, key.c_str(), value.c_str());
  vorbis_analysis_init(&s.dsp, &s.info);
  vorbis_block_init(&s.dsp, &s.block);
  std::random_device seed;
  // Clearing the top bit keeps the random stream serial a non-negative int after the cast.
  ogg_stream_init(&s.stream, static_cast<int>(seed() & 0x7FFFFFFF));
  s.begun = true;
  ogg_packet header;
  ogg_packet comment;
  ogg_packet codebooks;
  vorbis_analysis_headerout(&s.dsp, &s.comment, &header, &comment, &codebooks);
  ogg_stream_packetin(&s.stream, &header);
  ogg_stream_packetin(&s.stream, &comment);
  ogg_stream_packetin(&s.stream, &codebooks);
  ogg_page page;
  // Flush, unlike pageout, pushes out a page even when it is only partly filled, so the three
  // header packets are all on disk before any audio.
  while (ogg_stream_flush(&s.stream, &page) != 0) {   // the audio begins on a page of its own
    if (!WritePage(fd, page)) {
      problem = WriteProblem(errno);
      return false;
    }
  }
  return true;
}

namespace {

// Moves finished blocks through the encoder and writes the pages they fill.
bool Drain(vorbis_dsp_state& dsp, vorbis_block& block, ogg_stream_state& stream, int fd) {
  // blockout returns 1 while a block is ready. Each block is analysed and handed to the bitrate
  // manager, and every packet that comes back goes into the stream. pageout writes only full
  // pages, so partial pages wait for a later call or for Finish.
  while (vorbis_analysis_blockout(&dsp, &block) == 1) {
    vorbis_analysis(&block, nullptr);
    vorbis_bitrate_addblock(&block);
    ogg_packet packet;
    while (vorbis_bitrate_flushpacket(&dsp, &packet) != 0) {
      ogg_stream_packetin(&stream, &packet);
      ogg_page page;
      while (ogg_stream_pageout(&stream, &page) != 0) {
        if (!WritePage(fd, page)) return false;
      }
    }
  }
  return true;
}

}  // namespace

bool OggVorbisEncoder::Write(const int16_t* frames, size_t count, std::string& problem) {
  State& s = *state_;
  // Feeds at most 4096 frames per buffer request. Input is interleaved left, right, and dividing
  // by 32768 gives floats in -1..1: -32768 becomes -1.0 and 16384 becomes 0.5.
  constexpr size_t kSlice = 4096;
  for (size_t done = 0; done < count;) {
    const size_t n = std::min(kSlice, count - done);
    float** buffer = vorbis_analysis_buffer(&s.dsp, static_cast<int>(n));
    for (size_t i = 0; i < n; ++i) {
      buffer[0][i] = static_cast<float>(frames[2 * (done + i)]) / 32768.0f;
      buffer[1][i] = static_cast<float>(frames[2 * (done + i) + 1]) / 32768.0f;
    }
    vorbis_analysis_wrote(&s.dsp, static_cast<int>(n));
    if (!Drain(s.dsp, s.block, s.stream, s.fd)) {
      problem = WriteProblem(errno);
      return false;
    }
    done += n;
  }
  return true;
}

bool OggVorbisEncoder::Finish(std::string& problem) {
  State& s = *state_;
  // Reporting zero frames written marks the end of input, so Drain releases the last blocks. The
  // flush then writes the final partial page.
  vorbis_analysis_wrote(&s.dsp, 0);
  if (!Drain(s.dsp, s.block, s.stream, s.fd)) {
    problem = WriteProblem(errno);
    return false;
  }
  ogg_page page;
  while (ogg_stream_flush(&s.stream, &page) != 0) {
    if (!WritePage(s.fd, page)) {
      problem = WriteProblem(errno);
      return false;
    }
  }
  return true;
}

}  // namespace zelvo::fcplay
