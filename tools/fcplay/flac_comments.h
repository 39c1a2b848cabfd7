// Vorbis comments put into a finished FLAC file through libFLAC's metadata editing: libsndfile writes
// the audio, and this adds the tags that libsndfile's fixed set of names cannot carry.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace zelvo::fcplay {

// Replaces the comments of the FLAC file at `path` with `comments` (in order), keeping its vendor string
// and audio frames. False with a one-line reason on failure (a value that is not UTF-8, a write error).
bool WriteFlacComments(const std::string& path, const std::vector<std::pair<std::string, std::string>>& comments,
                       std::string& problem);

}  // namespace zelvo::fcplay
