// Loads an FC14 module image into SongData and sets the replayer's playback start values. Any bytes
// may come in: the image is checked against its size and the replayer's capacities first, and a module
// that does not fit is rejected with a message naming the problem, without touching the replayer.
#pragma once

#include <cstddef>
#include <cstdint>

#include "replayer/fc14_format.h"
#include "replayer/replayer_state.h"

namespace zelvo {

struct ModuleCheck {
  bool ok;
  const char* problem;   // a one-line reason when not ok, e.g. "sequence table reaches past the end"
};

// Checks an image without loading it.
ModuleCheck CheckModule(const uint8_t* image, size_t size);

// Tells from the first `size` bytes of a file alone (its length may be unknown) whether it may be a
// module: the magic, and a header whose counts and sample data fit the replayer (all that CheckModule
// judges from the header alone, so any module it accepts passes). False below kModuleHeaderBytes; true does
// not promise that CheckModule accepts the whole file.
bool ProbeModuleHeader(const uint8_t* header, size_t size);

// Loads a checked image; precondition: the Replayer was just reset (MusicInit or ReplayerReset).
// Returns the check's result; on a rejected image the Replayer is left as it was.
ModuleCheck LoadModule(Replayer& replayer, const uint8_t* image, size_t size);

}  // namespace zelvo
