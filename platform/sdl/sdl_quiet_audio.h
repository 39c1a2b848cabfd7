// Holds back what the sound libraries under SDL print on their own while a sound device is looked for
// (ALSA's "cannot find card", the sound server's "XDG_RUNTIME_DIR is invalid", "Unknown PCM default"):
// on a machine without sound the user sees the program's own line about it, not theirs.
#pragma once

namespace zelvo {

// While one lives, the process's standard error goes to /dev/null; its end puts it back. Make it only
// where no other thread of the program writes to standard error.
class QuietSoundLibraries {
 public:
  QuietSoundLibraries();
  ~QuietSoundLibraries();
  QuietSoundLibraries(const QuietSoundLibraries&) = delete;
  QuietSoundLibraries& operator=(const QuietSoundLibraries&) = delete;

 private:
  int saved_ = -1;   // a copy of the real standard error, -1 when nothing was redirected
};

}  // namespace zelvo
