// The per-tick effect engine of one voice: frequency macro, volume sequence, vibrato, portamento,
// pitch bend, then the period and volume writes to its Paula voice.
#include "replayer/voice_effects.h"

namespace zelvo {

namespace {

constexpr uint32_t kMacroTableBytes = kMacroSlots * kMacroBytes;

// Periods the replayer hands to Paula: 113 (its highest note) to 3424 (its lowest).
constexpr uint16_t kMinPeriod = 113;
constexpr uint16_t kMaxPeriod = 3424;

// A macro that runs off the end of its table reads the end command there: it stops.
uint8_t FrequencyByte(const SongData& song, uint32_t macro, uint32_t position) {
  const uint32_t offset = macro * kMacroBytes + position;
  return offset < kMacroTableBytes ? song.frequencyMacros[offset] : kMacroEnd;
}

// The volume sequence is read at its first byte plus the position taken as signed, so that a loop
// target inside the five header bytes (which makes the position negative) reads those header bytes.
uint8_t VolumeByte(const SongData& song, uint32_t sequence, uint16_t position) {
  const int64_t offset = int64_t{sequence} + static_cast<int16_t>(position);
  return offset >= 0 && offset < int64_t{kMacroTableBytes} ? song.volumeMacros[offset] : kMacroEnd;
}

// Writes a waveform's start and whole length into the next registers; returns its entry.
const SampleEntry& SetWaveformRegisters(const SongData& song, AudioState& audio, uint8_t operand) {
  const SampleEntry& e = song.SampleTable[operand & kMacroTargetBits];   // only entries 0..63 can be chosen
  SetSampleStart(audio, song.sampleData + e.start);
  SetSampleLength(audio, e.length);
  return e;
}

// Turns one byte of the frequency macro per tick into a value, after at most one command. Commands
// that lead straight on to another read (0xE7, a sustain of 0) chain within the tick, up to a limit.
void RunFrequencyMacro(const SongData& song, VoiceState& v, AudioState& audio) {
  int chain = 0;
  for (;;) {
    if (v.frequencySustain != 0) {
      --v.frequencySustain;
      return;
    }
    bool sustained = false;
    while (!sustained) {
      if (++chain > kMacroChainLimit) return;   // a cycle of jumps: try again next tick
      const uint16_t pos = v.frequencyPosition;
      uint8_t b = FrequencyByte(song, v.frequencyMacro, pos);
      if (b == kFreqEnd) return;                // stays on the end: every later tick ends here too
      if (b == kFreqLoop) {
        v.frequencyPosition = FrequencyByte(song, v.frequencyMacro, pos + 1u) & kMacroTargetBits;
        b = FrequencyByte(song, v.frequencyMacro, v.frequencyPosition);
        // Only the commands below are recognised at the target: 0xE0 and 0xE1 there are values.
      }
      const uint16_t at = v.frequencyPosition;
      const uint8_t op1 = FrequencyByte(song, v.frequencyMacro, at + 1u);
      const uint8_t op2 = FrequencyByte(song, v.frequencyMacro, at + 2u);
      switch (b) {
        case kFreqSetWaveform: {
          const SampleEntry& e = SetWaveformRegisters(song, audio, op1);
          SetVoiceDma(audio, 1);
          // Written after the switch-on, these become the repeat part.
          SetSampleStart(audio, song.sampleData + e.start + e.repeatStart);
          SetSampleLength(audio, e.repeatLength);
          v.volumePosition = 0;                 // restarts the volume sequence
          v.volumeCountdown = 1;
          v.frequencyPosition = static_cast<uint16_t>(at + 2);
          break;
        }
        case kFreqChangeWaveform:
          SetWaveformRegisters(song, audio, op1);   // no switch-on: heard after the current part
          v.frequencyPosition = static_cast<uint16_t>(at + 2);
          break;
        case kFreqVoiceOff:
          SetVoiceDma(audio, 0);
          v.frequencyPosition = static_cast<uint16_t>(at + 3);
          break;
        case kFreqGoToMacro:
          v.frequencyMacro = op1;               // all 8 bits: slot 255 is the silent macro
          v.frequencyPosition = 0;
          continue;                             // the new macro's first byte is read at once
        case kFreqPitchBend:
          v.bendSpeed = static_cast<int8_t>(op1);
          v.bendTime = op2;
          v.frequencyPosition = static_cast<uint16_t>(at + 3);
          break;
        case kFreqSustain:
          v.frequencySustain = op1;
          v.frequencyPosition = static_cast<uint16_t>(at + 2);
          sustained = true;                     // back to the sustain test
          continue;
        case kFreqNewVibrato:
          v.vibratoSpeed = op1;
          v.vibratoDepth = op2;
          v.frequencyPosition = static_cast<uint16_t>(at + 3);
          break;
        default:
          break;
      }
      // One value per tick, after the command if there was one.
      v.macroValue = FrequencyByte(song, v.frequencyMacro, v.frequencyPosition);
      v.frequencyPosition = static_cast<uint16_t>(v.frequencyPosition + 1);
      return;
    }
  }
}

// A slide acts on every other visit: the toggle flips each time, and only the visits that set it step.
void SlideStep(VoiceState& v) {
  v.slideToggle ^= 1;
  if (v.slideToggle == 0) return;
  --v.slideTime;
  v.currentVolume = static_cast<uint8_t>(v.currentVolume + v.slideSpeed);
  if (static_cast<int8_t>(v.currentVolume) < 0) {   // slid below zero: silence, and the slide is over
    v.currentVolume = 0;
    v.slideTime = 0;
  }
}

void RunVolumeSequence(const SongData& song, VoiceState& v) {
  if (v.volumeSustain != 0) {
    --v.volumeSustain;
    return;
  }
  if (v.slideTime != 0) {                       // a running slide holds the sequence
    SlideStep(v);
    return;
  }
  if (--v.volumeCountdown != 0) return;         // 8-bit: a speed of 0 acts as 256
  v.volumeCountdown = v.volumeSpeed;

  for (int chain = 0; chain < kMacroChainLimit; ++chain) {
    const uint16_t pos = v.volumePosition;
    const uint8_t b = VolumeByte(song, v.volumeMacro, pos);
    const uint8_t op1 = VolumeByte(song, v.volumeMacro, static_cast<uint16_t>(pos + 1));
    switch (b) {
      case kVolEnd:
        return;                                 // the volume keeps its value
      case kVolSlide:
        v.slideSpeed = static_cast<int8_t>(op1);
        v.slideTime = VolumeByte(song, v.volumeMacro, static_cast<uint16_t>(pos + 2));
        v.volumePosition = static_cast<uint16_t>(pos + 3);
        SlideStep(v);
        return;
      case kVolSustain:
        v.volumePosition = static_cast<uint16_t>(pos + 2);
        v.volumeSustain = op1;
        return;
      case kVolLoop:
        // The target counts from the volume macro's first byte, header included.
        v.volumePosition = static_cast<uint16_t>((op1 & uint32_t{kMacroTargetBits}) - kVolumeMacroHeaderBytes);
        continue;
      default:
        v.currentVolume = b;                    // 64 and above play as 63 (Paula's volume clamp)
        v.volumePosition = static_cast<uint16_t>(pos + 1);
        return;
    }
  }
  // A loop that only ever reaches loops: the sequence stays put this tick.
}

}  // namespace

void RunVoiceEffects(Replayer& replayer, VoiceState& v, AudioState& audio) {
  const SongData& song = replayer.song;
  SelectVoice(audio, v.voiceIndex);
  RunFrequencyMacro(song, v, audio);
  RunVolumeSequence(song, v);

  // Period from the macro's value: bit 7 set is a fixed note index, otherwise relative to the note.
  const uint8_t value = v.macroValue;
  const uint32_t index = (value & kFixedNote) != 0
                             ? value & uint32_t{kNoteBits}
                             : static_cast<uint8_t>(value + v.note + static_cast<uint8_t>(v.transpose)) & uint32_t{kNoteBits};
  int32_t period = PeriodTable[index + 12];

  if (v.vibratoDelay != 0) {
    --v.vibratoDelay;
  } else {
    const auto width = static_cast<uint8_t>(2 * v.vibratoDepth);
    if (v.vibratoRising == 0) {
      if (v.vibratoValue >= v.vibratoSpeed) {
        v.vibratoValue = static_cast<uint8_t>(v.vibratoValue - v.vibratoSpeed);
      } else {
        v.vibratoValue = 0;
        v.vibratoRising = 1;
      }
    } else {
      const auto x = static_cast<uint8_t>(v.vibratoValue + v.vibratoSpeed);
      if (x < width) {
        v.vibratoValue = x;
      } else {
        v.vibratoValue = width;
        v.vibratoRising = 0;
      }
    }
    int32_t d = int32_t{v.vibratoValue} - width / 2;
    // Low notes have long periods and need larger offsets for the same depth: x16 for indices
    // 0..11, x8, x4, x2 for the next octaves, unchanged from 48 on.
    if (index < 48) d *= 1 << (4 - index / 12);
    period += d;
  }

  // Portamento and pitch bend act on every other tick, the same ticks for all four voices.
  v.portamentoToggle ^= 1;
  if (v.portamentoToggle != 0 && v.portamento != 0) {
    if (v.portamento <= 31) {
      v.pitchOffset = static_cast<int16_t>(v.pitchOffset - v.portamento);   // the pitch rises
    } else {
      v.pitchOffset = static_cast<int16_t>(v.pitchOffset + (v.portamento & 31));
    }
  }
  v.bendToggle ^= 1;
  if (v.bendToggle != 0 && v.bendTime != 0) {
    --v.bendTime;
    v.pitchOffset = static_cast<int16_t>(v.pitchOffset - v.bendSpeed);
  }

  // Read as unsigned 16-bit, so a period pushed below zero lands above 3424 and is held there.
  auto out = static_cast<uint16_t>(period + v.pitchOffset);
  if (out < kMinPeriod) {
    out = kMinPeriod;
  } else if (out > kMaxPeriod) {
    out = kMaxPeriod;
  }
  SetPeriod(audio, out);
  SetVolume(audio, v.currentVolume);
}

}  // namespace zelvo
