// The highest priority SDL grants the calling thread, for the sound stream's thread.
#pragma once

#include <cstdint>

namespace zelvo {

// What a thread got when it asked SDL for the highest priority.
enum class GrantedPriority : uint8_t { kNotAsked, kTimeCritical, kHigh, kNormal };

// Raises the calling thread as far as SDL allows: time-critical, else high, else it stays normal.
// Returns what was granted.
GrantedPriority RaiseCurrentThreadPriority();

}  // namespace zelvo
