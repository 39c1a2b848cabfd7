// The quiet stretches around the sound and display libraries: overlapping ones (a device call given up
// on, still running on its own thread) end in any order and leave the error output as it was, and a
// caller that gave up can have its say while the stretch it left behind goes on.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <optional>
#include <string>
#include <thread>

#include "platform/sdl/quiet_error_output.h"

namespace zelvo {
namespace {

// Points file descriptor 2 at a file of its own for the test's life; Said() is what reached it.
class CapturedErrorOutput {
 public:
  CapturedErrorOutput() {
    char name[] = "/tmp/zelvo-quiet-XXXXXX";
    file_ = ::mkstemp(name);
    ::unlink(name);
    std::fflush(stderr);
    original_ = ::dup(STDERR_FILENO);
    ::dup2(file_, STDERR_FILENO);
  }
  ~CapturedErrorOutput() {
    std::fflush(stderr);
    ::dup2(original_, STDERR_FILENO);
    ::close(original_);
    ::close(file_);
  }
  std::string Said() const {
    std::string text;
    char buffer[256];
    ssize_t got = 0;
    for (off_t at = 0; (got = ::pread(file_, buffer, sizeof buffer, at)) > 0; at += got) {
      text.append(buffer, static_cast<size_t>(got));
    }
    return text;
  }

 private:
  int file_ = -1;
  int original_ = -1;
};

void Say(const char* text) {
  std::fputs(text, stderr);
  std::fflush(stderr);
}

TEST(QuietErrorOutput, OverlappingStretchesEndInEitherOrderAndPutTheOutputBack) {
  for (const bool firstEndsFirst : {true, false}) {
    SCOPED_TRACE(firstEndsFirst ? "first ends first" : "last ends first");
    const CapturedErrorOutput captured;
    Say("before|");
    std::optional<QuietErrorOutput> first(std::in_place);
    Say("first|");
    std::optional<QuietErrorOutput> second(std::in_place);
    Say("both|");
    (firstEndsFirst ? first : second).reset();
    Say("one left|");
    (firstEndsFirst ? second : first).reset();
    Say("after|");
    { const QuietErrorOutput again; Say("again|"); }
    Say("end");
    EXPECT_EQ(captured.Said(), "before|after|end");
  }
}

TEST(QuietErrorOutput, AStretchThatIsNotQuietChangesNothing) {
  const CapturedErrorOutput captured;
  { const QuietErrorOutput loud(false); Say("heard|"); }
  { const QuietErrorOutput quiet; const QuietErrorOutput loud(false); Say("unheard|"); }
  Say("end");
  EXPECT_EQ(captured.Said(), "heard|end");
}

// A device call on a thread of its own hangs in its stretch; the caller stops waiting and says why, past
// the stretch, and then puts the output back for good.
TEST(QuietErrorOutput, TheOutputComesBackWhileAStretchLeftBehindGoesOn) {
  const CapturedErrorOutput captured;
  int begun[2];
  int hang[2];
  ASSERT_EQ(::pipe(begun), 0);
  ASSERT_EQ(::pipe(hang), 0);
  std::thread call([&] {
    const QuietErrorOutput quiet;
    Say("probing|");
    static_cast<void>(::write(begun[1], "b", 1));
    char byte = 0;
    static_cast<void>(::read(hang[0], &byte, 1));   // the device that stopped answering
    Say("late noise|");
  });
  char byte = 0;
  ASSERT_EQ(::read(begun[0], &byte, 1), 1);
  SayOnErrorOutput("said past it|");
  Say("unheard|");
  ErrorOutputBack();
  Say("gave up|");
  {
    const QuietErrorOutput another;   // begun while the one left behind goes on: not quiet again
    Say("still heard|");
  }
  ASSERT_EQ(::write(hang[1], "x", 1), 1);
  call.join();
  Say("after|");
  { const QuietErrorOutput again; Say("again|"); }
  Say("end");
  for (const int end : {begun[0], begun[1], hang[0], hang[1]}) ::close(end);
  SayOnErrorOutput("|plain");
  EXPECT_EQ(captured.Said(), "said past it|gave up|still heard|late noise|after|end|plain");
}

}  // namespace
}  // namespace zelvo
