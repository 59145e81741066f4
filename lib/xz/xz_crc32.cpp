// CRC-32 of the .xz format (reflected, polynomial 0xEDB88320) over the caller's table, and
// over a word a step with three more slices of it.
#include "lib/xz/xz_private.h"

extern "C" void xz_crc32_init(void) {
  for (uint32_t i = 0; i < 256; i++) {
    uint32_t c = i;
    for (int k = 0; k < 8; k++)
      c = (c >> 1) ^ ((c & 1) ? 0xEDB88320u : 0);
    crc32_lut[i] = c;
  }
}

namespace xz {

void crc32_slices_init(crc32_slices *s) {
  for (uint32_t i = 0; i < 256; i++) {
    uint32_t c = crc32_lut[i];
    for (uint32_t k = 0; k < 3; k++) {
      c = crc32_lut[c & 0xFF] ^ (c >> 8);
      s->t[k][i] = c;
    }
  }
}

uint32_t crc32(const uint8_t *p, size_t n, uint32_t crc, const crc32_slices *s) {
  uint32_t reg = ~crc;
  if (s) {
    const size_t head = (0u - (uintptr_t)p) & 3;
    if (n >= head + 4) {
      reg = crc32_bytes(p, head, reg);
      p += head;
      n -= head;
      const alias_u32 *w = reinterpret_cast<const alias_u32 *>(p);
      for (size_t k = n / 4; k; k--)
        reg = crc32_word(s, reg, *w++);
      p = reinterpret_cast<const uint8_t *>(w);
      n &= 3;
    }
  }
  return ~crc32_bytes(p, n, reg);
}

}  // namespace xz
