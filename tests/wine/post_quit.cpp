// A Windows program for the Wine test: posts WM_QUIT carrying the exit code given on its command line to
// the intro's window, as a program other than the intro would. Exit code 0 when the message was posted.
#include <windows.h>

#include <cstdlib>

int main(int argc, char** argv) {
  const HWND window = FindWindowA("Zelvo!", "Zelvo!");
  if (argc != 2 || window == nullptr) return 1;
  return PostMessageA(window, WM_QUIT, static_cast<WPARAM>(std::atoi(argv[1])), 0) != 0 ? 0 : 1;
}
