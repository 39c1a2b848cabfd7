// Unpacking of the byte packer's commands (see packed_bytes.h for the format).
#include "assets/packing/packed_bytes.h"

namespace zelvo {

void UnpackBytes(const uint8_t* packed, uint8_t* out, size_t size) {
  uint8_t* const end = out + size;
  while (out < end) {
    const uint8_t command = *packed++;
    if (command < 0x80) {
      for (int n = command + 1; n > 0; --n) *out++ = *packed++;
      continue;
    }
    const size_t distance = (size_t{packed[0]} | size_t{packed[1]} << 8) + 1;
    packed += 2;
    const uint8_t* from = out - distance;
    for (int n = command - 0x80 + static_cast<int>(kPackCopyMin); n > 0; --n) *out++ = *from++;
  }
}

}  // namespace zelvo
