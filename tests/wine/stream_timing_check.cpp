// A Windows program for the Wine test: the stream thread of the Windows backend (Win32StreamTiming) ends
// as the sound stream relies on. A thread made and never started is let go only to end: it is joined
// within the time-out, none of its work runs, and it ends with exit code 0; a started one runs its work
// once, is woken by the beat, and ends with exit code 0 too. Prints a line per check ("ok ..." or
// "FAILED ..."); exit code 0 when all passed.
#include "platform/win32/win32_stream_timing.h"

#include <tlhelp32.h>

#include <atomic>
#include <cstdio>
#include <set>

namespace {

int failures = 0;

void Expect(bool ok, const char* what) {
  std::printf("%s %s\n", ok ? "ok" : "FAILED", what);
  if (!ok) ++failures;
}

// The ids of this process's threads now.
std::set<DWORD> ThreadIds() {
  std::set<DWORD> ids;
  const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return ids;
  THREADENTRY32 entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
    if (entry.th32OwnerProcessID == GetCurrentProcessId()) ids.insert(entry.th32ThreadID);
  }
  CloseHandle(snapshot);
  return ids;
}

// A handle of our own to the one thread that OpenThread made (the backend keeps its handle to itself),
// so that its exit code can be read once it has ended; nullptr when there is not exactly one new thread.
HANDLE OpenStreamThread(zelvo::Win32StreamTiming& timing, const zelvo::StreamThreadWork& work) {
  const std::set<DWORD> before = ThreadIds();
  if (!timing.OpenThread(work)) return nullptr;
  HANDLE made = nullptr;
  for (const DWORD id : ThreadIds()) {
    if (before.count(id) != 0) continue;
    if (made != nullptr) {
      CloseHandle(made);
      return nullptr;
    }
    made = OpenThread(THREAD_QUERY_INFORMATION | SYNCHRONIZE, FALSE, id);
  }
  return made;
}

DWORD ExitCode(HANDLE thread) {
  DWORD code = STILL_ACTIVE;
  if (thread == nullptr || !GetExitCodeThread(thread, &code)) return STILL_ACTIVE;
  return code;
}

struct Counts {
  std::atomic<int> runs{0};
  std::atomic<int> wakes{0};
};

// The stream thread's work as the sound stream's: waits for the beat until it has been woken twice.
zelvo::Win32StreamTiming* running = nullptr;
void Run(void* context) {
  auto* counts = static_cast<Counts*>(context);
  ++counts->runs;
  for (int i = 0; i < 50 && counts->wakes < 2; ++i) {
    if (running->WaitForWake(500) == zelvo::WakeResult::kWoken) ++counts->wakes;
  }
}

}  // namespace

int main() {
  {
    zelvo::Win32StreamTiming timing;
    Counts counts;
    Expect(timing.OpenWake(), "never started: the wake event is made");
    const HANDLE thread = OpenStreamThread(timing, {&Run, nullptr, &counts});
    Expect(thread != nullptr, "never started: one thread is made");
    Expect(timing.JoinThread(2000), "never started: it is joined within 2 s");
    Expect(counts.runs == 0, "never started: none of its work runs");
    Expect(ExitCode(thread) == 0, "never started: it ends with exit code 0");
    timing.CloseThread();
    timing.CloseWake();
    if (thread != nullptr) CloseHandle(thread);
  }
  {
    zelvo::Win32StreamTiming timing;
    running = &timing;
    Counts counts;
    Expect(timing.OpenWake(), "started: the wake event is made");
    const HANDLE thread = OpenStreamThread(timing, {&Run, nullptr, &counts});
    Expect(thread != nullptr, "started: one thread is made");
    Expect(GetThreadPriority(thread) == THREAD_PRIORITY_TIME_CRITICAL, "started: it runs time-critical");
    Expect(timing.StartBeat(40), "started: the 40 ms beat runs");
    timing.StartThread();
    Expect(timing.JoinThread(5000), "started: it ends within 5 s, woken by the beat");
    Expect(counts.runs == 1 && counts.wakes == 2, "started: its work ran once and was woken twice");
    Expect(ExitCode(thread) == 0, "started: it ends with exit code 0");
    timing.StopBeat();
    timing.CloseThread();
    timing.CloseWake();
    if (thread != nullptr) CloseHandle(thread);
  }
  return failures == 0 ? 0 : 1;
}
