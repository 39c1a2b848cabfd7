// fcplay's renders: one module to a file (or to one file per voice), several modules into a directory
// on several threads, with a progress bar on a terminal and a clean stop on Ctrl-C or SIGTERM.
#pragma once

#include <vector>

#include "tools/fcplay/fcplay_options.h"
#include "tools/fcplay/loudness_meter.h"
#include "tools/fcplay/playlist.h"

namespace zelvo::fcplay {

// Renders the playlist as the options say; returns the exit code (0, or 1 when any module was rejected
// or any file could not be written). An interrupted render removes its temporary files and ends the
// process by the signal that stopped it.
int RenderPlaylist(const FcplayOptions& options, const std::vector<PlaylistEntry>& playlist);

// Measures one pass of the module from its start with the options' sound (for --info --loudness); false,
// with the reason printed, for a rejected module.
bool MeasureOnePass(const PlaylistEntry& entry, const FcplayOptions& options, Loudness& loudness);

}  // namespace zelvo::fcplay
