// Reading Wine traces into zelvo.exe's calls: only the program's process and image count, a
// DefWindowProcA reached by a tail jump belongs to the window procedure it was made in, and an interface
// method's later lines, the calls Wine makes inside a call and the calls nested in a flip are not calls.
#include "tests/wine/call_trace.h"

#include <gtest/gtest.h>

#include <sstream>

namespace zelvo::wine {
namespace {

// The image spans 0x140000000 up to but not including 0x140090000, so a return address of
// 14008ffff counts as the program's and 140090000 does not.
constexpr uint64_t kImageSize = 0x90000;

std::vector<TracedCall> Read(const std::string& trace) {
  std::istringstream in(trace);
  return ReadCalls(in, "zelvo.exe", kImageSize);
}

const char kLoaded[] = "0020:0024:trace:loaddll:build_module Loaded L\"Z:\\\\bin\\\\zelvo.exe\" at 0000000140000000: native\n";

TEST(CallTrace, KeepsOnlyTheProgramsOwnCallsWithTheirArgumentsAndResults) {
  const auto calls = Read(std::string(kLoaded) +
                          "0030:0034:Call user32.GetSystemMetrics(00000000) ret=140001000\n"   // another process
                          "0020:0024:Call user32.GetSystemMetrics(100000001) ret=1400020ef\n"
                          "0020:0024:Ret  user32.GetSystemMetrics() retval=00000258 ret=1400020ef\n"
                          "0020:0028:Call KERNEL32.Sleep(0000000a) ret=343520000\n"            // Wine's own call
                          "0020:0028:Ret  KERNEL32.Sleep() retval=00000000 ret=343520000\n"
                          "0020:0024:Call user32.CreateWindowExA(00000008,1400077a0 \"Zelvo, too\",80000000) ret=14008ffff\n"
                          "0020:0024:Call user32.ShowCursor(00000001) ret=140090000\n");        // past the image
  // Pid 0030 is another process; Wine's Sleep at 343520000 opens and closes a -1 relay entry;
  // ShowCursor returns to base + size, just past the half-open range.
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].name, "GetSystemMetrics");
  EXPECT_EQ(calls[0].line, 3u);
  EXPECT_EQ(calls[0].thread, "0024");
  ASSERT_EQ(calls[0].args.size(), 1u);
  // Relay printed 100000001; only the low 32 bits hold the int argument.
  EXPECT_EQ(Low32(calls[0].args[0]), 1u);
  EXPECT_TRUE(calls[0].returned);
  EXPECT_EQ(calls[0].result, 0x258u);
  EXPECT_EQ(calls[1].name, "CreateWindowExA");
  // Arguments toggles on quotes, and strtoull reads the second argument's leading hex, stopping at
  // the space before the string.
  EXPECT_EQ(calls[1].args, (std::vector<uint64_t>{8, 0x1400077a0, 0x80000000}));   // a comma inside a string splits nothing
  // No Ret line follows, so returned keeps its default.
  EXPECT_FALSE(calls[1].returned);
}

TEST(CallTrace, ATraceThatNeverLoadedTheImageHasNoCalls) {
  // With no loaddll line the pid stays empty, so every line is skipped.
  EXPECT_TRUE(Read("0020:0024:Call user32.ShowCursor(00000001) ret=140001000\n").empty());
}

TEST(CallTrace, DefWindowProcAInsideTheProgramsWindowProcedureIsItsOwn) {
  const auto calls = Read(std::string(kLoaded) +
                          "0020:0024:Call user32.ShowWindow(00030048,00000001) ret=14000214e\n"
                          "0020:0024:Call window proc 0000000140002270 (hwnd=0000000000030048,msg=WM_NCPAINT,wp=00000001,lp=00000000)\n"
                          "0020:0024:Call user32.DefWindowProcA(00030048,00000085,00000001,00000000) ret=216a00000\n"
                          "0020:0024:Call window proc 0000000216A14B50 (hwnd=0000000000010050,msg=WM_NCPAINT,wp=00000001,lp=00000000)\n"
                          "0020:0024:Call user32.DefWindowProcA(00010050,00000085,00000001,00000000) ret=216a00000\n"
                          "0020:0024:Ret  user32.DefWindowProcA() retval=00000007 ret=216a00000\n"
                          "0020:0024:Ret  window proc 0000000216A14B50 (hwnd=0000000000010050,msg=WM_NCPAINT,wp=00000001,lp=00000000) retval=00000007\n"
                          "0020:0024:Ret  user32.DefWindowProcA() retval=00000005 ret=216a00000\n"
                          "0020:0024:Ret  window proc 0000000140002270 (hwnd=0000000000030048,msg=WM_NCPAINT,wp=00000001,lp=00000000) retval=00000005\n"
                          "0020:0024:Ret  user32.ShowWindow() retval=00000000 ret=14000214e\n");
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[1].name, "window proc");
  EXPECT_EQ(calls[1].text, "WM_NCPAINT");
  EXPECT_EQ(calls[1].args, (std::vector<uint64_t>{0x30048, 1, 0}));
  EXPECT_EQ(calls[1].result, 5u);
  EXPECT_EQ(calls[2].name, "DefWindowProcA");
  EXPECT_EQ(calls[2].parentProc, 1);   // the foreign procedure's DefWindowProcA is not the program's
  // Its Ret comes after the foreign entries are popped, so it pairs with index 2.
  EXPECT_EQ(calls[2].result, 5u);
  EXPECT_EQ(calls[0].result, 0u);
  EXPECT_TRUE(calls[0].returned);
}

TEST(CallTrace, InterfaceMethodsAreCallsAndTheirOtherLinesDetails) {
  const auto calls = Read(std::string(kLoaded) +
                          "0020:0024:Call ddraw.DirectDrawCreate(00000000,0021fd78,00000000) ret=140001d3a\n"
                          "0020:0024:trace:ddraw:ddraw1_Release 00000000003A6950 decreasing refcount to 0.\n"   // inside the create
                          "0020:0024:Ret  ddraw.DirectDrawCreate() retval=00000000 ret=140001d3a\n"
                          "0020:0024:trace:ddraw:ddraw1_CreateSurface iface 00000000003A6968, surface_desc 000000000021F9A8.\n"
                          "0020:0024:trace:ddraw:DDRAW_dump_members  - DDSD_BACKBUFFERCOUNT : 1\n"
                          "0020:0028:trace:dsound:IDirectSoundBufferImpl_Lock (00000000005E16E0,0,35280,0,0,0,0,0x00000000) at 1\n"
                          "0020:0028:trace:dsound:IDirectSoundBufferImpl_Lock Locked 00000000005E18E0(35280 bytes)\n"
                          "0020:0024:trace:ddraw:ddraw_surface1_Flip iface 00000000003E8DB0, src 0000000000000000, flags 0x1.\n"
                          "0020:0024:trace:ddraw:ddraw_surface1_GetAttachedSurface iface 00000000003E8DB0, caps 0.\n"
                          "0020:0024:trace:ddraw:ddraw_surface1_Release iface 00000000004E3910 decreasing refcount to 2.\n"
                          "0020:0024:Call KERNEL32.Sleep(00000003) ret=140001c85\n"
                          "0020:0024:Ret  KERNEL32.Sleep() retval=00000000 ret=140001c85\n"
                          "0020:0024:trace:ddraw:ddraw_surface1_Release iface 00000000004E3910 decreasing refcount to 1.\n");
  // DirectDrawCreate's inner Release line goes to its details. CreateSurface's "iface" message and
  // Lock's "(" plus 16 hex digits are entry lines. Flip sets afterFlip, which keeps the next
  // GetAttachedSurface and Release as details. Sleep clears it, so the last Release is a call.
  std::vector<std::string> names;
  for (const TracedCall& call : calls) names.push_back(call.name + "@" + call.thread);
  EXPECT_EQ(names, (std::vector<std::string>{"DirectDrawCreate@0024", "ddraw1_CreateSurface@0024",
                                             "IDirectSoundBufferImpl_Lock@0028", "ddraw_surface1_Flip@0024",
                                             "Sleep@0024", "ddraw_surface1_Release@0024"}));
  EXPECT_NE(calls[0].details.find("ddraw1_Release"), std::string::npos);
  EXPECT_NE(calls[1].details.find("DDSD_BACKBUFFERCOUNT : 1"), std::string::npos);
  // Thread 0028's non-entry Lock line goes to that thread's own latest call.
  EXPECT_NE(calls[2].details.find("Locked"), std::string::npos);
  EXPECT_EQ(calls[2].text, "(00000000005E16E0,0,35280,0,0,0,0,0x00000000) at 1");
  EXPECT_NE(calls[3].details.find("GetAttachedSurface"), std::string::npos);
  // Zero-padded to 16 upper-case digits, as the Flip line prints its iface.
  EXPECT_EQ(TracePointer(0x3E8DB0), "00000000003E8DB0");
}

}  // namespace
}  // namespace zelvo::wine
