// CRC-32 of the .xz format (reflected, polynomial 0xEDB88320) over the caller's table.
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

uint32_t crc32(const uint8_t *p, size_t n, uint32_t crc) {
  const uint32_t *lut = crc32_lut;
  crc = ~crc;
  while (n--)
    crc = lut[(crc ^ *p++) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

}  // namespace xz
