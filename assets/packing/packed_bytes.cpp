// Unpacking of the byte packer's commands (see packed_bytes.h for the format).
#include "assets/packing/packed_bytes.h"

namespace zelvo {

void UnpackBytes(const uint8_t* packed, uint8_t* out, size_t size) {
  uint8_t* const end = out + size;
  while (out < end) {
    const unsigned command = *packed++;
    if (command < 0x70) {
      for (unsigned n = command + 1; n > 0; --n) *out++ = *packed++;
      continue;
    }
    const uint8_t* from = out - ((command & 0x0F) << 8 | *packed++) - 1;
    unsigned n = command < 0x80 ? *packed++ + kPackShortCopyMax + 1 : (command >> 4 & 7) + kPackCopyMin;
    for (; n > 0; --n) *out++ = *from++;
  }
}

}  // namespace zelvo
