// The few runtime routines that compiled C++ calls on its own, for an image linked without a C runtime:
// the compiler turns record copies and clears into memcpy/memset calls, and abstract classes' vtables
// name a pure-virtual handler. Kept plain and small; nothing here allocates. The memory routines write
// through volatile pointers so that no compiler turns their loops back into calls of themselves.
#include <cstddef>

#include "platform/win32/win32_api.h"

#ifdef _MSC_VER
// Let these definitions stand although the compiler knows them as intrinsics.
#pragma function(memset, memcpy, memmove, memcmp)
#endif

extern "C" {

void* memset(void* destination, int value, size_t count) {
  volatile auto* bytes = static_cast<unsigned char*>(destination);
  const auto fill = static_cast<unsigned char>(value);
  for (size_t i = 0; i < count; ++i) {
    bytes[i] = fill;
  }
  return destination;
}

void* memcpy(void* destination, const void* source, size_t count) {
  volatile auto* to = static_cast<unsigned char*>(destination);
  const auto* from = static_cast<const unsigned char*>(source);
  for (size_t i = 0; i < count; ++i) {
    to[i] = from[i];
  }
  return destination;
}

void* memmove(void* destination, const void* source, size_t count) {
  volatile auto* to = static_cast<unsigned char*>(destination);
  const auto* from = static_cast<const unsigned char*>(source);
  if (destination < source) {
    for (size_t i = 0; i < count; ++i) {
      to[i] = from[i];
    }
  } else {
    for (size_t i = count; i > 0; --i) {
      to[i - 1] = from[i - 1];
    }
  }
  return destination;
}

int memcmp(const void* left, const void* right, size_t count) {
  const auto* a = static_cast<const unsigned char*>(left);
  const auto* b = static_cast<const unsigned char*>(right);
  for (size_t i = 0; i < count; ++i) {
    if (a[i] != b[i]) {
      return a[i] < b[i] ? -1 : 1;
    }
  }
  return 0;
}

// A call of a pure virtual function is a fault of the program: end it at once.
#ifdef _MSC_VER
int __cdecl _purecall() {
  ::ExitProcess(3);
}
#else
void __cxa_pure_virtual() {
  ::ExitProcess(3);
}
#endif

}  // extern "C"

// The platform interfaces have virtual destructors, so their vtables name the deleting destructor and
// with it operator delete. The program never allocates, so nothing is ever deleted.
void operator delete(void*) noexcept {}
void operator delete(void*, size_t) noexcept {}
