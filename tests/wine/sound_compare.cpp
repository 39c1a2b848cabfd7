// The sound comparison of the Wine run: plain alignment on the first sound, and the comparison that
// takes out a sound server's underruns and a recorder's drops.
#include "tests/wine/sound_compare.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace zelvo::wine {

void Correlation::Add(int16_t rec, int16_t ref) {
  cross += static_cast<double>(rec) * ref;
  recEnergy += static_cast<double>(rec) * rec;
  refEnergy += static_cast<double>(ref) * ref;
  ++samples;
  const int difference = std::abs(rec - ref);
  if (difference == 0) ++equal;
  if (difference > maxDifference) maxDifference = difference;
}

double Correlation::Score() const {
  return recEnergy > 0 && refEnergy > 0 ? cross / std::sqrt(recEnergy * refEnergy) : 0;
}

bool SoundComparison::Matches(double threshold) const {
  if (!enoughSound) return false;
  if (plain.Score() >= threshold) return true;
  return disturbancesChecked && apart.correlation.Score() >= threshold;
}

namespace {

// The first stereo frame with a non-zero sample, as a sample index; samples.size() when all are silent.
size_t FirstSound(const std::vector<int16_t>& samples) {
  for (size_t i = 0; i < samples.size(); ++i) {
    if (samples[i] != 0) return i & ~static_cast<size_t>(1);
  }
  return samples.size();
}

// rec and ref as stereo frames from their first sound on.
struct Aligned {
  const int16_t* rec;
  size_t recFrames;
  const int16_t* ref;
  size_t refFrames;
  bool RecSilent(size_t frame) const { return rec[2 * frame] == 0 && rec[2 * frame + 1] == 0; }
  bool RefSilent(size_t frame) const { return ref[2 * frame] == 0 && ref[2 * frame + 1] == 0; }
};

// The plain comparison: frame k of the recording against frame k + lag of the reference.
Correlation CompareAtLag(const Aligned& sound, size_t frames, long lag) {
  Correlation c;
  for (size_t k = 0; k < frames; ++k) {
    const long j = static_cast<long>(k) + lag;
    if (j < 0 || static_cast<size_t>(j) >= sound.refFrames || k >= sound.recFrames) continue;
    c.Add(sound.rec[2 * k], sound.ref[2 * static_cast<size_t>(j)]);
    c.Add(sound.rec[2 * k + 1], sound.ref[2 * static_cast<size_t>(j) + 1]);
  }
  return c;
}

bool FramesEqual(const Aligned& sound, size_t i, size_t j, size_t count) {
  for (size_t t = 0; t < count; ++t) {
    if (i + t >= sound.recFrames || j + t >= sound.refFrames) return false;
    if (sound.rec[2 * (i + t)] != sound.ref[2 * (j + t)] || sound.rec[2 * (i + t) + 1] != sound.ref[2 * (j + t) + 1]) {
      return false;
    }
  }
  return true;
}

// What the sound server and the recorder may do to the sound on a machine that is short of time, and
// what this comparison takes out before it compares frame by frame:
// - an underrun: the server plays silence, a run of zero frames, and may drop the frames it should have
//   played meanwhile. Zero runs where the reference has sound are taken out of the recording, and the
//   reference goes on where the next 256 frames match best (0 to the run's length further).
// - an overrun of the recorder: it loses a few ms of what the server played, so the recording jumps
//   ahead. Where a byte-exact recording stops matching, the reference is searched up to 512 frames
//   further for the next 256 frames, exactly.
// Neither is something the intro can cause: a refill that comes too late replays a half of 400 ms ago,
// which matches neither way and stays in the comparison.
Disturbances CompareWithoutDisturbances(const Aligned& sound, size_t frames) {
  constexpr size_t kMinRun = 16;      // shorter zero runs are left in: a song may pass through zero
  constexpr size_t kProbe = 256;      // frames matched to find where the reference goes on
  constexpr size_t kMaxDrop = 512;    // frames the recorder may lose at once
  constexpr size_t kQuiet = 1024;     // after a search that found nothing, frames before the next one
  Disturbances result;
  // Drops are looked for only where the server passes the samples through unchanged.
  const bool exact = CompareAtLag(sound, std::min<size_t>(frames, 4096), 0).Score() > 0.999999;
  size_t i = 0;
  size_t j = 0;
  size_t nextSearch = 0;
  while (j < frames && i < sound.recFrames && j < sound.refFrames) {
    if (sound.RecSilent(i) && !sound.RefSilent(j)) {
      size_t run = 0;
      while (i + run < sound.recFrames && sound.RecSilent(i + run)) ++run;
      if (run >= kMinRun) {
        ++result.underruns;
        result.silentFrames += run;
        i += run;
        double best = -2;
        size_t bestSkip = 0;
        for (size_t skip = 0; skip <= run + 64; ++skip) {
          Correlation probe;
          for (size_t t = 0; t < kProbe && i + t < sound.recFrames && j + skip + t < sound.refFrames; ++t) {
            probe.Add(sound.rec[2 * (i + t)], sound.ref[2 * (j + skip + t)]);
            probe.Add(sound.rec[2 * (i + t) + 1], sound.ref[2 * (j + skip + t) + 1]);
          }
          if (probe.Score() > best) {
            best = probe.Score();
            bestSkip = skip;
          }
        }
        j += bestSkip;
        continue;
      }
    }
    if (exact && i >= nextSearch && !FramesEqual(sound, i, j, 1)) {
      size_t skip = 1;
      while (skip <= kMaxDrop && !FramesEqual(sound, i, j + skip, kProbe)) ++skip;
      if (skip <= kMaxDrop) {
        ++result.drops;
        result.droppedFrames += skip;
        j += skip;
        continue;
      }
      nextSearch = i + kQuiet;
    }
    result.correlation.Add(sound.rec[2 * i], sound.ref[2 * j]);
    result.correlation.Add(sound.rec[2 * i + 1], sound.ref[2 * j + 1]);
    ++i;
    ++j;
  }
  if (j < frames) result.correlation = Correlation{};   // the recording ended first: no verdict
  return result;
}

}  // namespace

namespace {

// The best lag within +-kMaxLag of the alignment, by the plain comparison.
constexpr long kMaxLag = 32;
void BestLag(const Aligned& sound, size_t frames, SoundComparison& result) {
  for (long lag = -kMaxLag; lag <= kMaxLag; ++lag) {
    const Correlation c = CompareAtLag(sound, frames, lag);
    if (lag == -kMaxLag || c.Score() > result.plain.Score()) {
      result.plain = c;
      result.lag = lag;
    }
  }
}

// The first frame after `from` (a frame index) within 30 seconds where the reference's first 1024 frames
// of sound match the recording (score above 0.99); 0 when there is none. Wine's start may take seconds
// after whatever sounded first. Each place is tried on 16 frames first, the whole stretch only where
// those match.
size_t FrameWhereSongStarts(const std::vector<int16_t>& recording, size_t from, const int16_t* ref,
                            size_t refFrames) {
  constexpr size_t kProbe = 1024;
  constexpr size_t kFirst = 16;
  constexpr size_t kSearch = 30 * 44100;
  const size_t recFrames = recording.size() / 2;
  if (refFrames < kProbe) return 0;
  const auto score = [&](size_t start, size_t count) {
    Correlation probe;
    for (size_t t = 0; t < count; ++t) {
      probe.Add(recording[2 * (start + t)], ref[2 * t]);
      probe.Add(recording[2 * (start + t) + 1], ref[2 * t + 1]);
    }
    return probe.Score();
  };
  for (size_t start = from + 1; start <= from + kSearch && start + kProbe <= recFrames; ++start) {
    if (score(start, kFirst) > 0.9 && score(start, kProbe) > 0.99) return start;
  }
  return 0;
}

}  // namespace

SoundComparison CompareSound(const std::vector<int16_t>& recording, const std::vector<int16_t>& reference,
                             size_t frames, double threshold) {
  SoundComparison result;
  const size_t recStart = FirstSound(recording);
  const size_t refStart = FirstSound(reference);
  result.recStart = recStart / 2;
  const auto aligned = [&](size_t start) {
    return Aligned{recording.data() + start, (recording.size() - start) / 2, reference.data() + refStart,
                   (reference.size() - refStart) / 2};
  };
  Aligned sound = aligned(recStart);
  if (sound.recFrames < frames + kMaxLag || sound.refFrames < frames + kMaxLag) return result;
  result.enoughSound = true;
  BestLag(sound, frames, result);
  if (result.plain.Score() < threshold) {
    // Something other than the song may have come first (a click as the stream connected, the end of an
    // earlier stream still in the sink): the song is looked for by its own first frames.
    const size_t songStart = FrameWhereSongStarts(recording, recStart / 2, sound.ref, sound.refFrames);
    if (songStart != 0) {
      const Aligned later = aligned(2 * songStart);
      SoundComparison again;
      if (later.recFrames >= frames + kMaxLag) {
        BestLag(later, frames, again);
        if (again.plain.Score() > result.plain.Score()) {
          sound = later;
          result.recStart = songStart;
          result.plain = again.plain;
          result.lag = again.lag;
        }
      }
    }
  }
  if (result.plain.Score() < threshold) {
    result.disturbancesChecked = true;
    result.apart = CompareWithoutDisturbances(sound, frames);
  }
  return result;
}

}  // namespace zelvo::wine
