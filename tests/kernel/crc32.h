// The reflected CRC-32 of zlib and the .xz format, table driven (the table lives on the
// caller's stack: the kernel has no global data).
#pragma once
#include <stdint.h>

struct TkCrc32 {
  uint32_t table[256];
  TkCrc32();
  // Continues a CRC: start with 0.
  uint32_t update(uint32_t crc, const uint8_t *p, uint32_t n) const;
};
