// The shared call log of the test fakes.
#include "platform/fake/fake_log.h"

#include <algorithm>

namespace zelvo {

void FakeLog::Add(std::string line) {
  std::lock_guard lock(mutex_);
  lines_.push_back(std::move(line));
}

std::vector<std::string> FakeLog::Lines() const {
  std::lock_guard lock(mutex_);
  return lines_;
}

// A negative from starts the scan at 0. The lock is held for the whole scan.
int FakeLog::Find(const std::string& line, int from) const {
  std::lock_guard lock(mutex_);
  for (size_t i = static_cast<size_t>(std::max(from, 0)); i < lines_.size(); ++i) {
    if (lines_[i] == line) return static_cast<int>(i);
  }
  return -1;
}

int FakeLog::Count(const std::string& line) const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(std::count(lines_.begin(), lines_.end(), line));
}

// Each search starts just after the previous match, so a repeated line in sequence needs as many
// occurrences, e.g. {"a", "a"} needs two "a" lines. Each Find locks on its own, so lines added
// meanwhile can be seen.
bool FakeLog::InOrder(const std::vector<std::string>& sequence) const {
  int from = 0;
  for (const std::string& line : sequence) {
    const int at = Find(line, from);
    if (at < 0) return false;
    from = at + 1;
  }
  return true;
}

void FakeLog::Clear() {
  std::lock_guard lock(mutex_);
  lines_.clear();
}

}  // namespace zelvo
