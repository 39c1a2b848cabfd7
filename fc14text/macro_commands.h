// The commands of the two macro kinds by name, as the text source writes them: the byte, its operand
// bytes, and whether the frequency macro reads a value right behind it in the same tick.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "replayer/fc14_format.h"

namespace zelvo {

struct MacroCommand {
  std::string_view name;
  uint8_t byte;
  int operands;
  bool valueFollows;   // frequency macros: the byte after the operands is the tick's value
};

// Frequency-macro commands (what each does: fc14_format.h); every other byte of a frequency macro is a value.
inline constexpr MacroCommand kFrequencyCommands[] = {
    {"loop", kFreqLoop, 1, false},
    {"end", kFreqEnd, 0, false},
    {"set-waveform", kFreqSetWaveform, 1, true},
    {"vibrato", kFreqNewVibrato, 2, true},
    {"change-waveform", kFreqChangeWaveform, 1, true},
    {"goto-macro", kFreqGoToMacro, 1, false},
    {"sustain", kFreqSustain, 1, false},
    {"voice-off", kFreqVoiceOff, 2, true},
    {"pitch-bend", kFreqPitchBend, 2, true},
};

// Volume-sequence commands; every other byte of a volume macro's sequence is a volume.
inline constexpr MacroCommand kVolumeCommands[] = {
    {"loop", kVolLoop, 1, false},
    {"end", kVolEnd, 0, false},
    {"sustain", kVolSustain, 1, false},
    {"volume-slide", kVolSlide, 2, false},
};

// The command of `commands` named `name` or written as `byte`; nullptr if none.
inline const MacroCommand* FindMacroCommand(std::span<const MacroCommand> commands, std::string_view name) {
  for (const MacroCommand& c : commands) {
    if (c.name == name) return &c;
  }
  return nullptr;
}
inline const MacroCommand* FindMacroCommand(std::span<const MacroCommand> commands, uint8_t byte) {
  for (const MacroCommand& c : commands) {
    if (c.byte == byte) return &c;
  }
  return nullptr;
}

}  // namespace zelvo
