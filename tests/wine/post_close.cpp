// A Windows program for the Wine test: asks the intro's window to close as the system's close command
// does, by posting WM_CLOSE to it: "post_close.exe close". Exit code 0 when the message was posted.
#include <windows.h>

#include <cstring>

int main(int argc, char** argv) {
  const HWND window = FindWindowA("Zelvo!", "Zelvo!");
  if (argc != 2 || std::strcmp(argv[1], "close") != 0 || window == nullptr) return 1;
  return PostMessageA(window, WM_CLOSE, 0, 0) != 0 ? 0 : 1;
}
