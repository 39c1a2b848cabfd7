// Key decoding as a table: the bytes a terminal sends, and the keys (or nothing) they give.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "terminal_keys.h"

namespace zelvo {
namespace {

using K = PlayerKey;

// Feeds bytes; flush: the escape wait ran out after them. Returns every key that came out.
std::vector<K> Decode(const std::string& bytes, bool flush) {
  // A fresh decoder on each call, so no half-read sequence carries over from one case to the next.
  KeyDecoder decoder;
  std::vector<K> keys;
  for (char c : bytes) {
    const K key = decoder.Feed(static_cast<uint8_t>(c));
    // kNone marks a byte that completes no key, whether it is held for later or ignored.
    if (key != K::kNone) keys.push_back(key);
  }
  // Flush stands for the escape wait running out, which is what settles a lone Esc.
  if (flush) {
    const K key = decoder.Flush();
    if (key != K::kNone) keys.push_back(key);
  }
  return keys;
}

// The table covers plain keys, ESC [ and ESC O arrows, shift-arrow seeks, and how a lone or
// cut-off Esc is settled by the wait.
TEST(KeyDecoder, TurnsTerminalBytesIntoKeys) {
  struct Case {
    const char* what;
    std::string bytes;
    bool flush;
    std::vector<K> keys;
  };
  // ESC opens a sequence that yields a key only if it is one the decoder maps; a closed but
  // unmapped sequence gives nothing, and the bytes after it decode afresh. Feed returns one key
  // per closed sequence, so a burst yields every key. A second ESC ends the first as a lone Esc,
  // and the flush ends the second. ESC followed by q is taken as a pair and dropped, so it does
  // not quit.
  const Case cases[] = {
      {"space", " ", false, {K::kPause}},
      {"q and Q", "qQ", false, {K::kQuit, K::kQuit}},
      {"n, p, N, P", "npNP", false, {K::kNextModule, K::kPreviousModule, K::kNextModule, K::kPreviousModule}},
      {"1-4", "1234", false, {K::kMute0, K::kMute1, K::kMute2, K::kMute3}},
      {"unknown keys", "x05\r\t", false, {}},
      {", and . seek 5 s", ",.", false, {K::kSeekBack, K::kSeekForward}},
      {"s, f, l, v and their capitals", "sfLvSFlV", false,
       {K::kStereo, K::kFilter, K::kLed, K::kView, K::kStereo, K::kFilter, K::kLed, K::kView}},
      {"shift+Left, shift+Right", "\x1b[1;2D\x1b[1;2C", false, {K::kSeekBack, K::kSeekForward}},
      {"a burst of held keys: every one counts", "\x1b[C\x1b[C\x1b[C...\x1b[1;2C\x1b[1;2C", false,
       {K::kNextStep, K::kNextStep, K::kNextStep, K::kSeekForward, K::kSeekForward, K::kSeekForward,
        K::kSeekForward, K::kSeekForward}},
      {"shift+Up, shift+Down: ignored", "\x1b[1;2A\x1b[1;2B", false, {}},
      {"Ctrl+shift+Right, Alt+shift+Left: ignored", "\x1b[1;6C\x1b[1;4D", false, {}},
      {"shift+Right with more parameters: ignored", "\x1b[1;2;2C\x1b[11;2C", false, {}},
      {"arrows, ESC [", "\x1b[A\x1b[B\x1b[C\x1b[D", false,
       {K::kVolumeUp, K::kVolumeDown, K::kNextStep, K::kPreviousStep}},
      {"arrows, ESC O (application mode)", "\x1bOA\x1bOD", false, {K::kVolumeUp, K::kPreviousStep}},
      {"arrow then a key in one read", "\x1b[Cq", false, {K::kNextStep, K::kQuit}},
      {"Esc alone, once the wait ran out", "\x1b", true, {K::kQuit}},
      {"Esc alone before the wait: nothing yet", "\x1b", false, {}},
      {"half an arrow when the wait ran out: dropped", "\x1b[", true, {}},
      {"Esc twice quickly: the first is Esc", "\x1b\x1b", true, {K::kQuit, K::kQuit}},
      {"Alt+q: ignored, not a quit", "\x1bq", true, {}},
      {"modified arrow (Ctrl+Right): ignored", "\x1b[1;5C", false, {}},
      {"function key F5: ignored", "\x1b[15~ ", false, {K::kPause}},
      {"a long sequence ends and the next key counts", "\x1b[1;2;3;4;5;6;7;8;9;10Hq", false, {K::kQuit}},
  };
  // The keys must come out in order, with nothing extra.
  for (const Case& c : cases) {
    EXPECT_EQ(Decode(c.bytes, c.flush), c.keys) << c.what;
  }
}

// Pending is true from the ESC until the byte that closes the sequence.
TEST(KeyDecoder, PendingOnlyWhileASequenceIsOpen) {
  KeyDecoder decoder;
  EXPECT_FALSE(decoder.Pending());
  decoder.Feed(0x1b);
  EXPECT_TRUE(decoder.Pending());
  decoder.Feed('[');
  EXPECT_TRUE(decoder.Pending());
  // The closing byte returns the key directly.
  EXPECT_EQ(decoder.Feed('C'), K::kNextStep);
  EXPECT_FALSE(decoder.Pending());
  // Once the sequence has closed, Flush has nothing to give.
  EXPECT_EQ(decoder.Flush(), K::kNone);
}

}  // namespace
}  // namespace zelvo
