// The song the intro plays: an original FC14 module (assets/song/zelvo_song.fc14, built from
// assets/song/source by fc14-build), compiled into the program.
#pragma once

#include <cstdint>
#include <span>

namespace zelvo {

// Makes the module where the program carries it packed (the Windows intro); call once at start-up,
// before EmbeddedSong. Does nothing where the module is carried as it stands.
void UnpackEmbeddedSong();

// Returns the embedded module image, 5992 bytes that live as long as the program.
std::span<const uint8_t> EmbeddedSong();

}  // namespace zelvo
