// The commands of the two macro kinds by name, as the text source writes them: the byte, its operand
// bytes, and whether the frequency macro reads a value right behind it in the same tick.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace zelvo {

struct MacroCommand {
  std::string_view name;
  uint8_t byte;
  int operands;
  bool valueFollows;   // frequency macros: the byte after the operands is the tick's value
};

// Frequency-macro commands; every other byte of a frequency macro is a value.
inline constexpr MacroCommand kFrequencyCommands[] = {
    {"loop", 0xE0, 1, false},             // loop to byte (operand AND 3F)
    {"end", 0xE1, 0, false},              // the macro stops; the last value stays
    {"set-waveform", 0xE2, 1, true},      // restart the voice on a waveform, restart the volume sequence
    {"vibrato", 0xE3, 2, true},           // new vibrato speed and depth
    {"change-waveform", 0xE4, 1, true},   // take a waveform when the part being played ends
    {"goto-macro", 0xE7, 1, false},       // go on at the start of another frequency macro
    {"sustain", 0xE8, 1, false},          // wait n ticks
    {"voice-off", 0xE9, 2, true},         // switch the voice off; the two operands are not used
    {"pitch-bend", 0xEA, 2, true},        // bend speed (signed) and time
};

// Volume-sequence commands; every other byte of a volume macro's sequence is a volume.
inline constexpr MacroCommand kVolumeCommands[] = {
    {"loop", 0xE0, 1, false},             // loop to byte (operand AND 3F), counted from the macro's first byte
    {"end", 0xE1, 0, false},              // the volume stays
    {"sustain", 0xE8, 1, false},          // hold the volume for n ticks
    {"volume-slide", 0xEA, 2, false},     // slide speed (signed) and time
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
