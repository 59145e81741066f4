// ARM branch converter, decoding direction: BL instructions carry absolute targets in the
// compressed data; turn them back into PC-relative offsets.
#include "lib/xz/xz_private.h"

namespace xz {

void bcj_arm_decode(uint8_t *buf, size_t size) {
  if (size < 4)
    return;
  size_t last = size - 4;
  for (size_t i = 0; i <= last; i += 4) {
    if (buf[i + 3] != 0xEB)
      continue;
    uint32_t target = (uint32_t)buf[i] | (uint32_t)buf[i + 1] << 8 | (uint32_t)buf[i + 2] << 16;
    // The encoder stored (pc + offset) >> 2 with pc = position + 8.
    uint32_t offset = (target << 2) - (uint32_t)(i + 8);
    offset >>= 2;
    buf[i] = (uint8_t)offset;
    buf[i + 1] = (uint8_t)(offset >> 8);
    buf[i + 2] = (uint8_t)(offset >> 16);
  }
}

}  // namespace xz
