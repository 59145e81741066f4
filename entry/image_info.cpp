// Facts about the carried kernel, read from the image relative to the program counter, so
// they work before and after the GOT fix-up.
#include "image_info.h"

uint32_t image_decompressed_size() {
  const uint8_t *w = decompressed_size_word;  // not word-aligned
  return uint32_t(w[0]) | (uint32_t(w[1]) << 8) | (uint32_t(w[2]) << 16) | (uint32_t(w[3]) << 24);
}

uint32_t image_kernel_zero_init_size() { return ext_table[KLSZ_WORD_KERNEL_ZERO_INIT_SIZE]; }
