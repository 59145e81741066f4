// What the UEFI stub may read about the kernel from the image itself.
#ifndef VOREL_IMAGE_INFO_H
#define VOREL_IMAGE_INFO_H

#include <stdint.h>

// decompressed_size_word: the byte length of the decompressed kernel.
uint32_t image_decompressed_size();
// kernel_zero_init_size of the "KLSZ" tag: zero-initialised bytes the kernel needs directly
// behind its decompressed image.
uint32_t image_kernel_zero_init_size();

#ifdef __cplusplus
extern "C" {
#endif
// Placed by the image link (the payload object and the linker script).
extern const uint8_t decompressed_size_word[4];
extern const uint32_t ext_table[];
#ifdef __cplusplus
}
#endif

// Word offsets in ext_table's "KLSZ" tag.
enum {
  KLSZ_WORD_LENGTH = 0,
  KLSZ_WORD_ID = 1,
  KLSZ_WORD_SIZE_WORD_OFFSET = 2,
  KLSZ_WORD_KERNEL_ZERO_INIT_SIZE = 3,
  KLSZ_WORD_LOAD_OFFSET = 4,
  KLSZ_WORD_ARENA_BYTES = 5,
};

#endif
