// Writing one sound file: a temporary file beside the target, filled through libsndfile or directly,
// flushed to disk and renamed over the target at the end.
#include "tools/fcplay/render_file.h"

#include <fcntl.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

#include "player/wav_header.h"

namespace zelvo::fcplay {

namespace {

constexpr int kRate = 44100;
constexpr uint64_t kMaxWavDataBytes = 0xFFFFFFFFull - 36;

bool EndsWith(const std::string& text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

bool WriteAll(int fd, const void* data, size_t size) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  while (size > 0) {
    const ssize_t n = ::write(fd, bytes, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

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

SoundFileWriter::~SoundFileWriter() {
  if (!committed_) Abandon();
}

bool SoundFileWriter::Open(const std::string& path, SoundFileKind kind, uint64_t frames, double quality,
                           std::string& problem) {
  target_ = path;
  kind_ = kind;
  if (kind == SoundFileKind::kWav && frames * 4 > kMaxWavDataBytes) {
    problem = "too long for a WAV file (at most 6.7 hours); use .flac or .raw";
    return false;
  }
  toStdout_ = path == "-";
  struct stat info {};
  const bool special = !toStdout_ && ::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode);
  if (toStdout_) {
    fd_ = STDOUT_FILENO;
  } else if (special) {
    // A device or a pipe is written in place: it cannot be replaced by a rename.
    fd_ = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
  } else {
    const size_t slash = path.rfind('/');
    const std::string dir = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    std::vector<char> name;
    const std::string pattern = dir + "." + base + ".part-XXXXXX";
    name.assign(pattern.begin(), pattern.end());
    name.push_back('\0');
    fd_ = ::mkstemp(name.data());
    if (fd_ >= 0) {
      temporary_ = name.data();
      ::fchmod(fd_, 0644);   // mkstemp makes it private; a rendered file is for anyone to read
    }
  }
  if (fd_ < 0) {
    problem = std::strerror(errno);
    return false;
  }
  if (kind == SoundFileKind::kRaw) return true;
  if (toStdout_) {   // a stream cannot be sought back: the header carries the known length at once
    uint8_t header[kWavHeaderBytes];
    WriteWavHeader(header, static_cast<uint32_t>(frames * 4));
    if (!WriteAll(fd_, header, sizeof header)) {
      problem = std::strerror(errno);
      return false;
    }
    kind_ = SoundFileKind::kRaw;   // the frames follow as they are
    return true;
  }
  SF_INFO format{};
  format.samplerate = kRate;
  format.channels = 2;
  switch (kind) {
    case SoundFileKind::kWav: format.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16; break;
    case SoundFileKind::kFlac: format.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_16; break;
    default: format.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS; break;
  }
  SNDFILE* file = sf_open_fd(fd_, SFM_WRITE, &format, SF_FALSE);
  if (file == nullptr) {
    problem = sf_strerror(nullptr);
    return false;
  }
  sndfile_ = file;
  if (kind == SoundFileKind::kOgg) {
    double q = quality / 10.0;
    sf_command(file, SFC_SET_VBR_ENCODING_QUALITY, &q, sizeof q);
  }
  return true;
}

bool SoundFileWriter::Write(const int16_t* frames, size_t count, std::string& problem) {
  if (sndfile_ != nullptr) {
    auto* file = static_cast<SNDFILE*>(sndfile_);
    if (sf_writef_short(file, frames, static_cast<sf_count_t>(count)) != static_cast<sf_count_t>(count)) {
      problem = sf_strerror(file);
      return false;
    }
    return true;
  }
  // Bare frames are little-endian on disk, whatever the machine.
  uint8_t bytes[4 * 1024];
  size_t done = 0;
  while (done < count) {
    const size_t n = std::min<size_t>(count - done, sizeof bytes / 4);
    for (size_t i = 0; i < 2 * n; ++i) {
      const auto sample = static_cast<uint16_t>(frames[2 * done + i]);
      bytes[2 * i] = static_cast<uint8_t>(sample);
      bytes[2 * i + 1] = static_cast<uint8_t>(sample >> 8);
    }
    if (!WriteAll(fd_, bytes, 4 * n)) {
      problem = errno == ENOSPC ? "no space left on the device" : std::strerror(errno);
      return false;
    }
    done += n;
  }
  return true;
}

bool SoundFileWriter::Commit(std::string& problem) {
  if (sndfile_ != nullptr) {
    const int status = sf_close(static_cast<SNDFILE*>(sndfile_));
    sndfile_ = nullptr;
    if (status != 0) {
      problem = sf_error_number(status);
      return false;
    }
  }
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
    problem = std::strerror(synced ? errno : syncError);
    return false;
  }
  if (!temporary_.empty() && ::rename(temporary_.c_str(), target_.c_str()) != 0) {
    problem = std::strerror(errno);
    return false;
  }
  temporary_.clear();
  committed_ = true;
  return true;
}

void SoundFileWriter::Abandon() {
  if (sndfile_ != nullptr) {
    sf_close(static_cast<SNDFILE*>(sndfile_));
    sndfile_ = nullptr;
  }
  if (fd_ >= 0 && !toStdout_) ::close(fd_);
  fd_ = -1;
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  temporary_.clear();
}

}  // namespace zelvo::fcplay
