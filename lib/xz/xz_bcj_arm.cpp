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

#if !defined(__arm__)
namespace {

// Word i of w with its BL target made relative: the word at offset 4i holds
// target - (4i + 8) / 4 in its low 24 bits once decoded.
inline uint32_t bcj_word(alias_u32 *w, size_t i) {
  uint32_t v = w[i];
  if ((v >> 24) == 0xEB) {
    v = 0xEB000000 | ((v - (uint32_t)i - 2) & 0xFFFFFF);
    w[i] = v;
  }
  return v;
}

constexpr size_t kSplitWords = 1 << 12;

}  // namespace

// On ARM this is A32 assembly (xz_bcj_arm_crc32.S). Here long runs go as two halves side by
// side, which hides the table loads' latency; the first half's register is then shifted
// over the second's length and joined with the second's, computed from 0.
uint32_t bcj_arm_crc32_words(uint8_t *buf, size_t words, const crc32_slices *s) {
  alias_u32 *w = reinterpret_cast<alias_u32 *>(buf);
  const size_t half = words >= kSplitWords ? words / 2 : 0;
  uint32_t reg_a = 0xFFFFFFFF, reg_b = half ? 0 : 0xFFFFFFFF;
  for (size_t i = 0; i < half; i++) {
    reg_a = crc32_word(s, reg_a, bcj_word(w, i));
    reg_b = crc32_word(s, reg_b, bcj_word(w, half + i));
  }
  for (size_t i = 2 * half; i < words; i++)
    reg_b = crc32_word(s, reg_b, bcj_word(w, i));
  return half ? crc32_shift(reg_a, 4 * (words - half)) ^ reg_b : reg_b;
}
#endif

uint32_t bcj_arm_decode_crc32(uint8_t *buf, size_t size, const crc32_slices *s) {
  const uint32_t reg = bcj_arm_crc32_words(buf, size / 4, s);
  return ~crc32_bytes(buf + (size & ~(size_t)3), size & 3, reg);
}

}  // namespace xz
