// CRC-32 of the .xz format (reflected, polynomial 0xEDB88320) over the caller's table.
// Long runs are split in four parts computed side by side, which hides the table's load
// latency, and the parts' CRCs are joined by multiplying with x^(8n) mod P.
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
namespace {

constexpr uint32_t kPoly = 0xEDB88320u;
constexpr uint32_t kOne = 0x80000000u;  // the polynomial 1; bit 31 - i holds x^i
constexpr size_t kSplitMin = 1 << 14;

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

// The CRC register after `n` more zero bytes: reg * x^(8n) mod P.
uint32_t shift_bytes(uint32_t reg, size_t n) {
  uint32_t x = kOne >> 8;  // x^8
  for (; n; n >>= 1) {
    if (n & 1)
      reg = mul_mod(reg, x);
    x = mul_mod(x, x);
  }
  return reg;
}

// Raw register update, no inversion.
uint32_t update(const uint32_t *lut, const uint8_t *p, size_t n, uint32_t reg) {
  while (n--)
    reg = lut[(reg ^ *p++) & 0xFF] ^ (reg >> 8);
  return reg;
}

}  // namespace

uint32_t crc32(const uint8_t *p, size_t n, uint32_t crc) {
  const uint32_t *lut = crc32_lut;
  uint32_t reg = ~crc;
  if (n >= kSplitMin) {
    // Register of a part = shifted register before it ^ the part's CRC from zero.
    const size_t q = n / 4;
    const uint8_t *p1 = p + q, *p2 = p1 + q, *p3 = p2 + q;
    uint32_t r1 = 0, r2 = 0, r3 = 0;
    for (size_t i = 0; i < q; i++) {
      reg = lut[(reg ^ p[i]) & 0xFF] ^ (reg >> 8);
      r1 = lut[(r1 ^ p1[i]) & 0xFF] ^ (r1 >> 8);
      r2 = lut[(r2 ^ p2[i]) & 0xFF] ^ (r2 >> 8);
      r3 = lut[(r3 ^ p3[i]) & 0xFF] ^ (r3 >> 8);
    }
    const uint32_t xq = shift_bytes(kOne, q);
    reg = mul_mod(reg, xq) ^ r1;
    reg = mul_mod(reg, xq) ^ r2;
    reg = mul_mod(reg, xq) ^ r3;
    p = p3 + q;
    n -= 3 * q + q;
  }
  return ~update(lut, p, n, reg);
}

}  // namespace xz
