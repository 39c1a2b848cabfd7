// The terminal while live playback reads keys: no line editing and no echo (signal keys such as Ctrl-C
// and Ctrl-Z still work), the cursor hidden, and every setting given back exactly as it was, also from
// a signal handler when the program dies.
#pragma once

namespace zelvo {

// One per program: the terminal has one state to give back.
class RawTerminal {
 public:
  RawTerminal() = default;
  RawTerminal(const RawTerminal&) = delete;
  RawTerminal& operator=(const RawTerminal&) = delete;
  ~RawTerminal() { Leave(); }

  // Puts the terminal of keysFd into key-at-a-time mode if it is one (keys: true) and hides the cursor
  // on viewFd if that is a terminal (view: true). Remembers what to give back; false when keysFd is not
  // a terminal or its settings cannot be read or set.
  bool Enter(int keysFd, int viewFd);
  // Gives back the settings and the cursor as Enter found them; nothing when not entered.
  void Leave();
  bool Entered() const { return entered_; }

  // For a handler of a fatal signal: the same as Leave, with async-signal-safe calls only.
  static void LeaveFromSignal();

 private:
  bool entered_ = false;
};

}  // namespace zelvo
