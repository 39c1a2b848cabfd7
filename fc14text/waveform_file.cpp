// 8-bit WAV files for sample bytes: a RIFF file with a 16-byte "fmt " chunk (PCM, 1 channel, 8 bits)
// and a "data" chunk. 8-bit WAV is unsigned, so each module byte b is stored as b + 128 (bit 7
// flipped): a lossless mapping. Reading skips the chunks that editors add (LIST, cue, ...).
#include "fc14text/waveform_file.h"

#include <stdexcept>

namespace zelvo {
namespace {

// Writes v in little-endian order, low byte first, as every RIFF number is stored; Put16 does the
// same for two bytes.
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void Put16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
// Copies exactly four characters, so every tag passed must be four characters long ("fmt " keeps
// its space).
void PutTag(std::vector<uint8_t>& out, const char* tag) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(tag[i]));
}

// Reads a little-endian number. The caller must have checked that four bytes exist at `at`;
// DecodeWav's loop guard and chunk size check do this.
uint32_t Get32(const std::vector<uint8_t>& in, size_t at) {
  return uint32_t{in[at]} | uint32_t{in[at + 1]} << 8 | uint32_t{in[at + 2]} << 16 | uint32_t{in[at + 3]} << 24;
}
uint16_t Get16(const std::vector<uint8_t>& in, size_t at) { return static_cast<uint16_t>(in[at] | in[at + 1] << 8); }
bool Tag(const std::vector<uint8_t>& in, size_t at, const char* tag) {
  return in[at] == tag[0] && in[at + 1] == tag[1] && in[at + 2] == tag[2] && in[at + 3] == tag[3];
}

bool EndsWith(const std::string& name, const std::string& suffix) {
  return name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Walks the chunks after the 12-byte RIFF header. Each chunk is a tag, a 32-bit size and a body,
// and chunks with other tags are stepped over.
std::vector<int8_t> DecodeWav(const std::vector<uint8_t>& in) {
  if (in.size() < 12 || !Tag(in, 0, "RIFF") || !Tag(in, 8, "WAVE")) throw std::runtime_error("expected a RIFF WAVE file");
  bool format = false;
  size_t at = 12;
  while (at + 8 <= in.size()) {
    const uint32_t size = Get32(in, at + 4);
    const size_t body = at + 8;
    // Compares against the bytes left instead of computing body + size, which cannot overflow even
    // for a size near 4 GiB.
    if (size > in.size() - body) throw std::runtime_error("a chunk of the WAV file reaches past its end");
    if (Tag(in, at, "fmt ")) {
      if (size < 16) throw std::runtime_error("expected a 'fmt ' chunk of at least 16 bytes");
      // In the 'fmt ' body the coding is at offset 0, the channel count at 2 and the bits per
      // sample at 14. The size >= 16 check keeps these reads in bounds.
      const uint16_t coding = Get16(in, body);
      const uint16_t channels = Get16(in, body + 2);
      const uint16_t bits = Get16(in, body + 14);
      if (coding != 1 || channels != 1 || bits != 8) {
        throw std::runtime_error("expected 8-bit mono PCM, found " + std::to_string(bits) + "-bit, " +
                                 std::to_string(channels) + " channel(s), coding " + std::to_string(coding));
      }
      format = true;
    } else if (Tag(in, at, "data")) {
      if (!format) throw std::runtime_error("expected the 'fmt ' chunk before the 'data' chunk");
      std::vector<int8_t> bytes;
      bytes.reserve(size);
      // Flipping bit 7 undoes the unsigned storage: a stored 0x00 gives -128, 0x80 gives 0 and
      // 0xFF gives 127.
      for (size_t i = 0; i < size; ++i) bytes.push_back(static_cast<int8_t>(in[body + i] ^ 0x80));
      return bytes;
    }
    // For example, a 5-byte chunk at offset 12 leads to the next chunk at 12 + 8 + 5 + 1 = 26.
    at = body + size + (size & 1);   // chunks are padded to an even size
  }
  throw std::runtime_error("expected a 'data' chunk in the WAV file");
}

}  // namespace

std::vector<uint8_t> EncodeWaveformWav(const std::vector<int8_t>& bytes) {
  const auto dataBytes = static_cast<uint32_t>(bytes.size());
  std::vector<uint8_t> out;
  PutTag(out, "RIFF");
  // The RIFF size counts everything after its own field: the 36 header bytes, the data and the pad
  // byte. For 3 data bytes it is 40, and the file is 48 bytes.
  Put32(out, 36 + dataBytes + (dataBytes & 1));
  PutTag(out, "WAVE");
  PutTag(out, "fmt ");
  Put32(out, 16);
  Put16(out, 1);                    // PCM
  Put16(out, 1);                    // mono
  Put32(out, kWaveformFileRate);
  Put32(out, kWaveformFileRate);    // bytes per second
  // One byte per frame, because each frame is one 8-bit mono sample.
  Put16(out, 1);                    // bytes per frame
  Put16(out, 8);                    // bits per sample
  PutTag(out, "data");
  Put32(out, dataBytes);
  for (int8_t b : bytes) out.push_back(static_cast<uint8_t>(b) ^ 0x80);
  // Pads an odd data chunk to an even size, matching the step in DecodeWav.
  if (dataBytes & 1) out.push_back(0);
  return out;
}

std::vector<int8_t> DecodeWaveformFile(const std::string& name, const std::vector<uint8_t>& file) {
  // Only all-lowercase or all-uppercase extensions match, so a name like "x.Wav" is refused.
  if (EndsWith(name, ".wav") || EndsWith(name, ".WAV")) return DecodeWav(file);
  if (EndsWith(name, ".raw") || EndsWith(name, ".RAW")) return std::vector<int8_t>(file.begin(), file.end());
  throw std::runtime_error("expected a file name ending in .wav (8-bit mono) or .raw (signed bytes)");
}

}  // namespace zelvo
