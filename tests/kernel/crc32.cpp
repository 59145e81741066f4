/*
 * Precomputes the remainder of each byte value, then folds in one input byte per lookup; the
 * complements at both ends let calls be chained.
 */
#include "tests/kernel/crc32.h"

TkCrc32::TkCrc32() {
  for (uint32_t i = 0; i < 256; i++) {
    uint32_t c = i;
    for (int k = 0; k < 8; k++)
      c = (c >> 1) ^ (c & 1 ? 0xedb88320u : 0);
    table[i] = c;
  }
}

uint32_t TkCrc32::update(uint32_t crc, const uint8_t *p, uint32_t n) const {
  crc = ~crc;
  while (n--)
    crc = table[(crc ^ *p++) & 0xff] ^ (crc >> 8);
  return ~crc;
}
