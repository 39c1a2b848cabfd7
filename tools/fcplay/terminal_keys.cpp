// Decoding the keys of live playback from terminal bytes.
#include "tools/fcplay/terminal_keys.h"

namespace zelvo {

namespace {

constexpr uint8_t kEsc = 0x1B;

PlayerKey PlainKey(uint8_t byte) {
  switch (byte) {
    case ' ': return PlayerKey::kPause;
    case 'n': case 'N': return PlayerKey::kNextModule;
    case 'p': case 'P': return PlayerKey::kPreviousModule;
    case 'q': case 'Q': return PlayerKey::kQuit;
    case '1': return PlayerKey::kMute0;
    case '2': return PlayerKey::kMute1;
    case '3': return PlayerKey::kMute2;
    case '4': return PlayerKey::kMute3;
    case ',': return PlayerKey::kSeekBack;
    case '.': return PlayerKey::kSeekForward;
    case 's': case 'S': return PlayerKey::kStereo;
    case 'f': case 'F': return PlayerKey::kFilter;
    case 'l': case 'L': return PlayerKey::kLed;
    case 'v': case 'V': return PlayerKey::kView;
    default: return PlayerKey::kNone;
  }
}

PlayerKey ArrowKey(uint8_t final) {
  switch (final) {
    case 'A': return PlayerKey::kVolumeUp;
    case 'B': return PlayerKey::kVolumeDown;
    case 'C': return PlayerKey::kNextStep;
    case 'D': return PlayerKey::kPreviousStep;
    default: return PlayerKey::kNone;
  }
}

// Shift + Left/Right: the modifier parameter 2 (ESC [ 1 ; 2 D / C), as xterm and its kin send them.
PlayerKey ShiftArrowKey(uint8_t final) {
  switch (final) {
    case 'C': return PlayerKey::kSeekForward;
    case 'D': return PlayerKey::kSeekBack;
    default: return PlayerKey::kNone;
  }
}

}  // namespace

PlayerKey KeyDecoder::Feed(uint8_t byte) {
  if (length_ == 0) {
    if (byte == kEsc) {
      held_[length_++] = byte;
      return PlayerKey::kNone;
    }
    return PlainKey(byte);
  }
  if (length_ == 1) {
    if (byte == '[' || byte == 'O') {
      held_[length_++] = byte;
      return PlayerKey::kNone;
    }
    // ESC and another key at once (Alt with a key, or Esc typed twice quickly): the first ESC was Esc
    // when the second byte is one too, else the pair is an Alt key, which means nothing here.
    length_ = 0;
    if (byte == kEsc) {
      held_[length_++] = byte;
      return PlayerKey::kQuit;
    }
    return PlayerKey::kNone;
  }
  // Inside ESC [ or ESC O: parameter and intermediate bytes (0x20..0x3F) go on, a final byte
  // (0x40..0x7E) ends the sequence. Only the bare arrows and shift + Left/Right mean something; other
  // modified arrows (ESC [ 1 ; 5 C) and every other sequence are ignored.
  if (byte >= 0x20 && byte <= 0x3F) {
    if (length_ < sizeof held_) held_[length_] = byte;
    ++length_;
    return PlayerKey::kNone;
  }
  const bool bare = length_ == 2;
  const bool shifted = length_ == 5 && held_[1] == '[' && held_[2] == '1' && held_[3] == ';' && held_[4] == '2';
  length_ = 0;
  if (byte >= 0x40 && byte <= 0x7E) {
    if (bare) return ArrowKey(byte);
    return shifted ? ShiftArrowKey(byte) : PlayerKey::kNone;
  }
  return PlayerKey::kNone;   // a broken sequence is dropped
}

PlayerKey KeyDecoder::Flush() {
  const bool loneEscape = length_ == 1;
  length_ = 0;
  return loneEscape ? PlayerKey::kQuit : PlayerKey::kNone;
}

}  // namespace zelvo
