// The per-tick effect engine of one voice: frequency macro, volume sequence, vibrato, portamento and
// pitch bend, ending in the period and volume writes to its Paula voice.
#pragma once

#include <cstdint>

#include "audio/paula_voice.h"
#include "replayer/replayer_state.h"

namespace zelvo {

// 144 Amiga periods; note index i (0..127) reads entry i + 12.
extern const uint16_t PeriodTable[144];

// Commands that may follow each other inside one tick of one macro (0xE7 jumps, 0xE8 with 0, 0xE0
// loops). A chain that reaches no value, end or waiting sustain within this many steps is a cycle:
// the macro stops for this tick and tries again on the next one.
constexpr int kMacroChainLimit = 32;

void RunVoiceEffects(Replayer& replayer, VoiceState& voice, AudioState& audio);

}  // namespace zelvo
