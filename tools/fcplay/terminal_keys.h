// The keys of live playback, decoded from the bytes a terminal sends: plain keys, the arrows' escape
// sequences (ESC [ X and ESC O X, shift + Left/Right as ESC [ 1 ; 2 X), and Esc alone, which is told from an arrow by the silence after it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zelvo {

enum class PlayerKey : uint8_t {
  kNone,        // nothing complete yet, or a key that means nothing here
  kPause,       // space
  kPreviousStep,  // Left
  kNextStep,    // Right
  kVolumeUp,    // Up
  kVolumeDown,  // Down
  kNextModule,  // n
  kPreviousModule,  // p
  kMute0,       // 1..4: voices 0..3
  kMute1,
  kMute2,
  kMute3,
  kQuit,        // q or Esc
  kSeekBack,    // , or shift + Left: 5 seconds back
  kSeekForward,  // . or shift + Right: 5 seconds on
  kStereo,      // s: the next stereo separation
  kFilter,      // f: the next output filter
  kLed,         // l: the LED filter on / off
  kView,        // v: the pattern view / the compact block
};

// Reads a terminal's bytes one at a time. An escape sequence is held until it is complete; an ESC
// that nothing follows is Esc once the caller has waited kEscapeWaitMs and calls Flush.
class KeyDecoder {
 public:
  // How long after a lone ESC to wait for the rest of a sequence: a terminal sends a sequence at once.
  static constexpr int kEscapeWaitMs = 50;

  // Takes one byte; returns the key it completes, or kNone (incomplete, or a key that is ignored).
  PlayerKey Feed(uint8_t byte);
  // True while a started escape sequence waits for more bytes.
  bool Pending() const { return length_ > 0; }
  // The wait after a started sequence is over: a lone ESC is Esc, anything else is dropped.
  PlayerKey Flush();

 private:
  uint8_t held_[8] = {};   // the sequence so far, ESC first
  size_t length_ = 0;
};

}  // namespace zelvo
