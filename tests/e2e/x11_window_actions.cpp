// zelvo-x11: the window-manager actions and the look at the pointer that the end-to-end tests need and
// the X tools lack.
//   zelvo-x11 close WINDOW        sends WM_DELETE_WINDOW as a window manager does when the user closes
//                                 a window (a WM_PROTOCOLS client message), after checking that WINDOW
//                                 asks for it
//   zelvo-x11 take-focus SECONDS  maps a window of its own, gives it the keyboard focus, keeps it for
//                                 SECONDS, then exits (another application taking the focus)
//   zelvo-x11 pointer             prints "hidden" when the pointer's image is fully transparent (a
//                                 program hid it), else "shown"
// Exit status: 0 done, 1 the X server or the window refused, 2 bad usage.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xfixes.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace {

int Usage() {
  std::fputs("usage: zelvo-x11 close WINDOW | zelvo-x11 take-focus SECONDS | zelvo-x11 pointer\n", stderr);
  return 2;
}

int Close(Display* display, Window window) {
  const Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
  const Atom deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
  Atom* listed = nullptr;
  int count = 0;
  bool asks = false;
  if (XGetWMProtocols(display, window, &listed, &count) != 0) {
    for (int i = 0; i < count; ++i) {
      asks = asks || listed[i] == deleteWindow;
    }
    XFree(listed);
  }
  if (!asks) {
    std::fprintf(stderr, "zelvo-x11: window 0x%lx does not take WM_DELETE_WINDOW\n", window);
    return 1;
  }
  XEvent event;
  std::memset(&event, 0, sizeof event);
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = protocols;
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(deleteWindow);
  event.xclient.data.l[1] = CurrentTime;
  if (XSendEvent(display, window, False, NoEventMask, &event) == 0) {
    std::fputs("zelvo-x11: the X server refused the client message\n", stderr);
    return 1;
  }
  XSync(display, False);
  return 0;
}

int TakeFocus(Display* display, long seconds) {
  const int screen = XDefaultScreen(display);
  const Window root = XRootWindow(display, screen);
  XSetWindowAttributes attributes;
  std::memset(&attributes, 0, sizeof attributes);
  attributes.event_mask = StructureNotifyMask | FocusChangeMask;
  // A small window in a corner: the intro's window stays mostly visible for the screenshots.
  const Window window = XCreateWindow(display, root, 0, 0, 16, 16, 0, CopyFromParent, InputOutput, CopyFromParent,
                                      CWEventMask, &attributes);
  XStoreName(display, window, "zelvo-x11 focus");
  XMapRaised(display, window);
  XEvent event;
  do {
    XNextEvent(display, &event);
  } while (event.type != MapNotify);
  XSetInputFocus(display, window, RevertToPointerRoot, CurrentTime);
  XSync(display, False);
  std::printf("0x%lx\n", window);
  std::fflush(stdout);
  std::this_thread::sleep_for(std::chrono::seconds(seconds));
  XDestroyWindow(display, window);
  XSync(display, False);
  return 0;
}

int Pointer(Display* display) {
  int eventBase = 0;
  int errorBase = 0;
  if (XFixesQueryExtension(display, &eventBase, &errorBase) == 0) {
    std::fputs("zelvo-x11: the X server has no XFIXES\n", stderr);
    return 1;
  }
  XFixesCursorImage* image = XFixesGetCursorImage(display);
  if (image == nullptr) {
    std::fputs("zelvo-x11: no pointer image\n", stderr);
    return 1;
  }
  // Pixels are ARGB in unsigned longs; a hidden pointer is a cursor without one opaque pixel.
  bool visible = false;
  const size_t pixels = size_t{image->width} * image->height;
  for (size_t i = 0; i < pixels; ++i) {
    visible = visible || (image->pixels[i] >> 24) != 0;
  }
  XFree(image);
  std::puts(visible ? "shown" : "hidden");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "pointer") == 0) {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
      std::fputs("zelvo-x11: cannot open the display\n", stderr);
      return 1;
    }
    const int result = Pointer(display);
    XCloseDisplay(display);
    return result;
  }
  if (argc != 3) {
    return Usage();
  }
  char* end = nullptr;
  const long value = std::strtol(argv[2], &end, 0);
  if (end == argv[2] || *end != '\0' || value <= 0) {
    return Usage();
  }
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fputs("zelvo-x11: cannot open the display\n", stderr);
    return 1;
  }
  int result = 2;
  if (std::strcmp(argv[1], "close") == 0) {
    result = Close(display, static_cast<Window>(value));
  } else if (std::strcmp(argv[1], "take-focus") == 0) {
    result = TakeFocus(display, value);
  } else {
    result = Usage();
  }
  XCloseDisplay(display);
  return result;
}
