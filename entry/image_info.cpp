// Facts about the carried kernel, read from the image relative to the program counter, so
// they work before and after the GOT fix-up.
#include "image_info.h"

#include "byte_order.h"

uint32_t image_decompressed_size() {
  return load_le32(decompressed_size_word);  // not word-aligned
}

uint32_t image_kernel_zero_init_size() { return ext_table[KLSZ_WORD_KERNEL_ZERO_INIT_SIZE]; }
