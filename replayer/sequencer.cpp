// The song sequencer: row timing, pattern and sequence stepping, note starts.
#include "replayer/sequencer.h"

#include <cstring>

#include "replayer/voice_effects.h"

namespace zelvo {

namespace {

constexpr int32_t kPatternOver = kPatternBytes;   // patternPosition past the last row
constexpr uint32_t kPatternTableBytes = kPatternSlots * kPatternBytes;

// A portamento announced on the last row of the last slot reads past the pattern table: it reads 0.
uint8_t PatternByte(const SongData& song, uint32_t offset) {
  return offset < kPatternTableBytes ? song.patterns[offset] : 0;
}

}  // namespace

void ReplayerReset(Replayer& replayer) { std::memset(&replayer, 0, sizeof replayer); }

void ReplayerTick(Replayer& replayer, AudioState& audio) {
  if (LoadFlag(replayer.musicInitialised) == 0 || LoadFlag(replayer.musicPlaying) == 0) return;
  if (--replayer.speedCounter == 0) {
    replayer.speedCounter = replayer.speed;
    replayer.patternEndCount = 4;
    for (VoiceState& voice : replayer.voices) StepVoiceRow(replayer, voice, audio);
  }
  for (VoiceState& voice : replayer.voices) RunVoiceEffects(replayer, voice, audio);
}

void ReplayerTimingTick(Replayer& replayer) {
  if (LoadFlag(replayer.musicInitialised) == 0 || LoadFlag(replayer.musicPlaying) == 0) return;
  if (--replayer.speedCounter == 0) {
    replayer.speedCounter = replayer.speed;
    replayer.patternEndCount = 4;
    for (VoiceState& voice : replayer.voices) {
      StepVoicePattern(replayer, voice);
      voice.patternPosition += kPatternRowBytes;
    }
  }
}

void ReplayerTickCallback(void* context) {
  auto* binding = static_cast<ReplayerBinding*>(context);
  ReplayerTick(*binding->replayer, *binding->audio);
}

void StepVoicePattern(Replayer& replayer, VoiceState& v) {
  const SongData& song = replayer.song;
  const uint32_t slotBase = v.patternData * kPatternBytes;
  if (v.patternPosition >= kPatternOver ||
      PatternByte(song, slotBase + static_cast<uint32_t>(v.patternPosition)) == kPatternEndMark) {
    v.patternPosition = 0;
    // The first voice whose pattern ends in a row moves the song on (the count starts at 4 each row);
    // the others take their pattern from the entry it moved to.
    if (++replayer.patternEndCount > 3) {
      replayer.patternEndCount = 0;
      ++replayer.sequencePosition;
      if (replayer.sequencePosition >= replayer.sequenceCount) replayer.sequencePosition = 0;
      const uint8_t speed = song.sequences[replayer.sequencePosition].bytes[kSequenceSpeedByte];
      if (speed != 0) {
        replayer.speed = speed;
        replayer.speedCounter = speed;
      }
    }
    const uint8_t* entry = song.sequences[replayer.sequencePosition].bytes;
    const int k = v.voiceIndex;
    v.patternData = entry[kSequenceVoiceBytes * k];             // not compared with the pattern count: an empty slot is silence
    v.transpose = static_cast<int8_t>(entry[kSequenceVoiceBytes * k + 1]);
    v.soundTranspose = static_cast<int8_t>(entry[kSequenceVoiceBytes * k + 2]);
  }
}

void StepVoiceRow(Replayer& replayer, VoiceState& v, AudioState& audio) {
  const SongData& song = replayer.song;
  SelectVoice(audio, v.voiceIndex);
  StepVoicePattern(replayer, v);

  const uint32_t row = v.patternData * kPatternBytes + static_cast<uint32_t>(v.patternPosition);
  const uint8_t note = PatternByte(song, row);
  const uint8_t info = PatternByte(song, row + 1);
  // The following row's info byte: for row 31, that of row 0 of the next slot.
  const uint8_t nextInfo = PatternByte(song, row + kPatternRowBytes + 1);

  if (note != 0) {
    v.pitchOffset = 0;
    v.portamento = (info & kPortamentoFlag) != 0 ? nextInfo : 0;
  } else if ((info & (kPortamentoFlag | kPortamentoStop)) != 0) {            // bit 6 ends a portamento, bit 7 also starts a new one
    v.portamento = (info & kPortamentoFlag) != 0 ? nextInfo : 0;
  }

  if ((note & kNoteBits) != 0) {
    v.note = note & kNoteBits;
    SetVoiceDma(audio, 0);                    // silent until the frequency macro switches it on
    const auto instrument = static_cast<uint8_t>((info & kInstrumentBits) + static_cast<uint8_t>(v.soundTranspose));
    v.volumePosition = 0;
    v.volumeSustain = 0;
    v.frequencyPosition = 0;
    v.frequencySustain = 0;
    if (instrument >= replayer.volumeMacroCount) {
      v.volumeSpeed = 0;                      // the silent instrument; vibratoValue is kept
      v.volumeCountdown = 0;
      v.vibratoSpeed = 0;
      v.vibratoDepth = 0;
      v.vibratoDelay = 0;
      v.vibratoRising = 0;
      v.volumeMacro = kSilentMacroSlot * kMacroBytes;
      v.frequencyMacro = kSilentMacroSlot;
    } else {
      const uint8_t* macro = &song.volumeMacros[instrument * kMacroBytes];
      v.volumeSpeed = macro[0];
      v.volumeCountdown = macro[0];
      uint8_t frequencyMacro = macro[1];
      if (frequencyMacro >= replayer.frequencyMacroCount) {
        // With no frequency macros at all this is 255: the silent macro.
        frequencyMacro = static_cast<uint8_t>(replayer.frequencyMacroCount - 1);
      }
      v.vibratoSpeed = macro[2];
      v.vibratoRising = 0;
      v.vibratoDepth = macro[3];
      v.vibratoValue = macro[3];
      v.vibratoDelay = macro[4];
      v.volumeMacro = instrument * uint32_t{kMacroBytes} + kVolumeMacroHeaderBytes;
      v.frequencyMacro = frequencyMacro;
    }
  }
  v.patternPosition += kPatternRowBytes;
}

}  // namespace zelvo
