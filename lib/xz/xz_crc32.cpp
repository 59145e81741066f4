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

#if !defined(__arm__)
namespace {

constexpr uint32_t kPoly = 0xEDB88320u;
constexpr uint32_t kOne = 0x80000000u;  // the polynomial 1; bit 31 - i holds x^i

// a * b mod P.
uint32_t mul_mod(uint32_t a, uint32_t b) {
  uint32_t p = 0;
  for (uint32_t m = kOne; m; m >>= 1) {
    if (a & m)
      p ^= b;
    b = (b >> 1) ^ (kPoly & (0u - (b & 1)));
  }
  return p;
}

}  // namespace

uint32_t crc32_shift(uint32_t reg, size_t n) {
  uint32_t x = kOne >> 8;  // x^8
  for (; n; n >>= 1) {
    if (n & 1)
      reg = mul_mod(reg, x);
    x = mul_mod(x, x);
  }
  return reg;
}
#endif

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
