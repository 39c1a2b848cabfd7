// The record the test fakes keep of the seam calls whose order is behaviour (the start-up, the shutdown,
// the stream's start and stop), one line per call in the seam's words ("screen.Open", "sound.Play"), in
// the order made, from any thread. Tests read it to check such sequences.
#pragma once

#include <mutex>
#include <string>
#include <vector>

namespace zelvo {

class FakeLog {
 public:
  // Appends one line.
  void Add(std::string line);
  // A copy of all lines so far.
  std::vector<std::string> Lines() const;
  // The index of the first line equal to line at or after from, or -1.
  int Find(const std::string& line, int from = 0) const;
  // How many lines equal line.
  int Count(const std::string& line) const;
  // True when every line of sequence occurs, each after the one before (other lines may lie between).
  bool InOrder(const std::vector<std::string>& sequence) const;
  void Clear();

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
};

}  // namespace zelvo
