// Writing one sound file: a temporary file beside the target, filled through libsndfile or directly,
// flushed to disk and renamed over the target at the end.
#include "tools/fcplay/render_file.h"

#if ZELVO_FCPLAY_CODECS
#include <sndfile.h>
#endif

#include <cerrno>
#include <algorithm>
#include <bit>
#include <cstring>
#include <string_view>
#include <vector>

#include "player/wav_header.h"
#include "tools/common/system_calls.h"
#include "tools/common/write_all.h"
#if ZELVO_FCPLAY_CODECS
#include "tools/fcplay/flac_comments.h"
#include "tools/fcplay/ogg_vorbis_encoder.h"
#endif
#include "tools/fcplay/write_problem.h"

namespace zelvo::fcplay {

#if !ZELVO_FCPLAY_CODECS
class OggVorbisEncoder {};   // none in this build: the writer's member stays empty
#endif

namespace {

constexpr uint64_t kMaxWavDataBytes = 0xFFFFFFFFull - 36;

bool EndsWith(const std::string& text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Opens what `path` is written through: a device or a pipe in place (it cannot be replaced by a rename),
// anything else as a new temporary file beside it, whose name goes into `temporary`. -1 on failure.
int OpenForWriting(const std::string& path, std::string& temporary) {
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) return ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
  const size_t slash = path.find_last_of(tools::kFolderSeparators);
  const std::string dir = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  const std::string pattern = dir + "." + base + ".part-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int fd = ::mkstemp(name.data());
  if (fd >= 0) {
    temporary = name.data();
    ::fchmod(fd, 0644);   // mkstemp makes it private; a written file is for anyone to read
  }
  return fd;
}

#if ZELVO_FCPLAY_CODECS
constexpr int kRate = 44100;

// A libsndfile failure, just after the call that failed with errno cleared before it: a full disk said as
// for every other file (libsndfile calls the FLAC encoder's failed first write a decoder problem), anything
// else as libsndfile says it.
std::string SndfileProblem(SNDFILE* file) {
  return errno == ENOSPC ? WriteProblem(ENOSPC) : std::string(sf_strerror(file));
}

// The names of WAV's INFO list that libsndfile writes, for the Vorbis comment keys that have one.
struct WavInfoName {
  const char* key;
  int sndfileString;
};
constexpr WavInfoName kWavInfoNames[] = {
    {"TITLE", SF_STR_TITLE},   {"ENCODER", SF_STR_SOFTWARE},       {"COMMENT", SF_STR_COMMENT},
    {"ARTIST", SF_STR_ARTIST}, {"ALBUM", SF_STR_ALBUM},            {"DATE", SF_STR_DATE},
    {"GENRE", SF_STR_GENRE},   {"COPYRIGHT", SF_STR_COPYRIGHT},   {"TRACKNUMBER", SF_STR_TRACKNUMBER},
};

// The INFO list and the smpl chunk of a WAV file, set before the first frame so that libsndfile writes
// them into the header.
void SetWavTags(SNDFILE* file, const SoundTags& tags, std::vector<std::string>& leftOut) {
  for (const auto& [key, value] : tags.comments) {
    const WavInfoName* name = std::find_if(std::begin(kWavInfoNames), std::end(kWavInfoNames),
                                           [&key = key](const WavInfoName& n) { return key == n.key; });
    if (name == std::end(kWavInfoNames) || sf_set_string(file, name->sndfileString, value.c_str()) != 0) {
      leftOut.push_back(key);
    }
  }
  if (!tags.haveLoop) return;
  SF_INSTRUMENT instrument{};
  instrument.gain = 1;
  instrument.basenote = 60;
  instrument.velocity_hi = 127;
  instrument.key_hi = 127;
  instrument.loop_count = 1;
  instrument.loops[0].mode = SF_LOOP_FORWARD;
  instrument.loops[0].start = static_cast<unsigned>(tags.loopStart);
  instrument.loops[0].end = static_cast<unsigned>(tags.loopStart + tags.loopLength);   // one past the loop
  instrument.loops[0].count = 0;                                                      // for ever
  sf_command(file, SFC_SET_INSTRUMENT, &instrument, sizeof instrument);
}

// Vorbis comments with the loop appended.
std::vector<std::pair<std::string, std::string>> VorbisComments(const SoundTags& tags) {
  std::vector<std::pair<std::string, std::string>> comments = tags.comments;
  if (tags.haveLoop) {
    comments.emplace_back("LOOPSTART", std::to_string(tags.loopStart));
    comments.emplace_back("LOOPLENGTH", std::to_string(tags.loopLength));
  }
  return comments;
}
#endif

}  // namespace

bool SoundFileKindOf(const std::string& path, SoundFileKind& kind) {
  if (path == "-" || EndsWith(path, ".wav")) {
    kind = SoundFileKind::kWav;
  } else if (EndsWith(path, ".flac")) {
    kind = SoundFileKind::kFlac;
  } else if (EndsWith(path, ".ogg")) {
    kind = SoundFileKind::kOgg;
  } else if (EndsWith(path, ".raw")) {
    kind = SoundFileKind::kRaw;
  } else {
    return false;
  }
  return true;
}

bool WriteWholeFile(const std::string& path, const uint8_t* data, size_t size, std::string& problem) {
  std::string temporary;
  const int fd = OpenForWriting(path, temporary);
  if (fd < 0) {
    problem = WriteProblem(errno);
    return false;
  }
  // The data must be on disk before the rename makes it the target.
  bool ok = tools::WriteAll(fd, data, size) && (temporary.empty() || ::fsync(fd) == 0);
  int error = errno;
  if (::close(fd) != 0 && ok) {
    ok = false;
    error = errno;
  }
  if (ok && !temporary.empty() && tools::RenameOver(temporary.c_str(), path.c_str()) != 0) {
    ok = false;
    error = errno;
  }
  if (!ok) {
    problem = WriteProblem(error);
    if (!temporary.empty()) ::unlink(temporary.c_str());
  }
  return ok;
}

SoundFileWriter::SoundFileWriter() = default;

SoundFileWriter::~SoundFileWriter() {
  if (!committed_) Abandon();
}

bool SoundFileWriter::Open(const std::string& path, SoundFileKind kind, uint64_t frames, double quality,
                           const SoundTags& tags, std::string& problem) {
  target_ = path;
  kind_ = kind;
  if (kind == SoundFileKind::kWav && frames * 4 > kMaxWavDataBytes) {
    problem = "too long for a WAV file (at most 6.7 hours); use .flac or .raw";
    return false;
  }
  toStdout_ = path == "-";
  fd_ = toStdout_ ? STDOUT_FILENO : OpenForWriting(path, temporary_);
  if (fd_ < 0) {
    problem = WriteProblem(errno);
    return false;
  }
  if (kind == SoundFileKind::kRaw) return true;
  // A stream cannot be sought back: the header carries the known length at once. A build without the
  // sound file libraries writes every WAV file so (untagged: the options refuse tags there).
  if (toStdout_ || !kHaveCodecs) {
    uint8_t header[kWavHeaderBytes];
    WriteWavHeader(header, static_cast<uint32_t>(frames * 4));
    if (!tools::WriteAll(fd_, header, sizeof header)) {
      problem = WriteProblem(errno);
      return false;
    }
    kind_ = SoundFileKind::kRaw;   // the frames follow as they are
    return true;
  }
#if ZELVO_FCPLAY_CODECS
  if (kind == SoundFileKind::kOgg) {
    ogg_ = std::make_unique<OggVorbisEncoder>();
    return ogg_->Start(fd_, quality, VorbisComments(tags), problem);
  }
  SF_INFO format{};
  format.samplerate = kRate;
  format.channels = 2;
  switch (kind) {
    case SoundFileKind::kWav: format.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16; break;
    case SoundFileKind::kFlac: format.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_16; break;
    default: format.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS; break;
  }
  errno = 0;
  SNDFILE* file = sf_open_fd(fd_, SFM_WRITE, &format, SF_FALSE);
  if (file == nullptr) {
    problem = SndfileProblem(nullptr);
    return false;
  }
  sndfile_ = file;
  if (kind == SoundFileKind::kWav && tags.wavInfo) SetWavTags(file, tags, leftOut_);
  if (kind == SoundFileKind::kFlac) flacComments_ = VorbisComments(tags);
#else
  static_cast<void>(quality);
  static_cast<void>(tags);
#endif
  return true;
}

bool SoundFileWriter::Write(const int16_t* frames, size_t count, std::string& problem) {
#if ZELVO_FCPLAY_CODECS
  if (ogg_ != nullptr) return ogg_->Write(frames, count, problem);
  if (sndfile_ != nullptr) {
    auto* file = static_cast<SNDFILE*>(sndfile_);
    errno = 0;
    if (sf_writef_short(file, frames, static_cast<sf_count_t>(count)) != static_cast<sf_count_t>(count)) {
      problem = SndfileProblem(file);
      return false;
    }
    return true;
  }
#endif
  // Bare frames are little-endian on disk, whatever the machine: on a little-endian machine they go out
  // as they are, in one write per block (each write is a system call).
  if constexpr (std::endian::native == std::endian::little) {
    if (!tools::WriteAll(fd_, reinterpret_cast<const uint8_t*>(frames), 4 * count)) {
      problem = WriteProblem(errno);
      return false;
    }
    return true;
  }
  uint8_t bytes[32 * 1024];
  size_t done = 0;
  while (done < count) {
    const size_t n = std::min<size_t>(count - done, sizeof bytes / 4);
    for (size_t i = 0; i < 2 * n; ++i) {
      const auto sample = static_cast<uint16_t>(frames[2 * done + i]);
      bytes[2 * i] = static_cast<uint8_t>(sample);
      bytes[2 * i + 1] = static_cast<uint8_t>(sample >> 8);
    }
    if (!tools::WriteAll(fd_, bytes, 4 * n)) {
      problem = WriteProblem(errno);
      return false;
    }
    done += n;
  }
  return true;
}

bool SoundFileWriter::Finish(std::string& problem) {
#if ZELVO_FCPLAY_CODECS
  if (sndfile_ != nullptr) {
    errno = 0;   // sf_close writes what the encoder still holds
    const int status = sf_close(static_cast<SNDFILE*>(sndfile_));
    sndfile_ = nullptr;
    if (status != 0) {
      problem = errno == ENOSPC ? WriteProblem(ENOSPC) : sf_error_number(status);
      return false;
    }
  }
  if (ogg_ != nullptr) {
    const bool finished = ogg_->Finish(problem);
    ogg_.reset();
    if (!finished) return false;
  }
#endif
  if (toStdout_) {
    committed_ = true;
    return true;
  }
  // The data must be on disk before the rename makes it the target.
  const bool synced = temporary_.empty() || ::fsync(fd_) == 0;
  const int syncError = errno;
  const bool closed = ::close(fd_) == 0;
  fd_ = -1;
  if (!synced || !closed) {
    problem = WriteProblem(synced ? errno : syncError);
    return false;
  }
#if ZELVO_FCPLAY_CODECS
  if (!flacComments_.empty() && !temporary_.empty()) {   // a device or a pipe written in place cannot be edited
    // libFLAC may rewrite the file under its name: it is synced again through a new descriptor.
    const std::string& edited = temporary_;
    if (!WriteFlacComments(edited, flacComments_, problem)) return false;
    const int fd = ::open(edited.c_str(), O_RDONLY | O_CLOEXEC);
    const bool ok = fd >= 0 && ::fsync(fd) == 0;
    if (fd >= 0) ::close(fd);
    if (!ok) {
      problem = WriteProblem(errno);
      return false;
    }
  }
#endif
  return true;
}

bool SoundFileWriter::Publish(std::string& problem) {
  if (toStdout_) return true;
  if (!temporary_.empty() && tools::RenameOver(temporary_.c_str(), target_.c_str()) != 0) {
    problem = std::strerror(errno);
    return false;
  }
  temporary_.clear();
  committed_ = true;
  return true;
}

void SoundFileWriter::Abandon() {
#if ZELVO_FCPLAY_CODECS
  ogg_.reset();
  if (sndfile_ != nullptr) {
    sf_close(static_cast<SNDFILE*>(sndfile_));
    sndfile_ = nullptr;
  }
#endif
  if (fd_ >= 0 && !toStdout_) ::close(fd_);
  fd_ = -1;
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  temporary_.clear();
}

}  // namespace zelvo::fcplay
