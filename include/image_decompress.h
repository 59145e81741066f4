// The C-callable routines of the boot path: decompression driver, arena, fatal halt and
// the memory-start check. Called from the entry code (assembly) and the libraries.
#ifndef VOREL_IMAGE_DECOMPRESS_H
#define VOREL_IMAGE_DECOMPRESS_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Decompresses the payload to destination with the arena [arena_start, arena_end).
// Returns 0; halts on failure.
int32_t run_payload_decompression(uint32_t destination, uint32_t arena_start, uint32_t arena_end);

typedef void (*decompress_error_fn)(const char *message);

// One single-call XZ decode of [in, in + in_size) to [out, out + out_size): a stream that
// decodes to more or to less than out_size is corrupt. 0, or -1 after error(message).
int32_t xz_decompress_image(const uint8_t *in, uint32_t in_size, uint8_t *out, uint32_t out_size,
                            decompress_error_fn error);

#define XZ_CORRUPT_MESSAGE "XZ-compressed data is corrupt"

// Bump allocator over the arena; blocks are 4-byte aligned, reused only when all are freed.
void *arena_alloc(int32_t size);
void arena_free(void *block);

// The only error exit: frames message for emit_char and spins forever.
__attribute__((noreturn)) void fatal_halt(const char *message);
__attribute__((noreturn)) void report_div_by_zero(void);
__attribute__((noreturn)) void report_stack_corruption(void);
__attribute__((noreturn)) void report_buffer_overflow(const char *routine);
// A size word the kernel cannot be placed with (it would end, or the image's copy would
// reach, past 4 GiB). Reaches no global data: the entry calls it before the GOT fix-up.
__attribute__((noreturn)) void report_bad_size_word(void);

// Character output of the boot path; writes nothing in the shipped image.
void emit_text(const char *text);
void emit_char(char c);

// Start of RAM: guess, unless the device tree's memory nodes say otherwise.
uint32_t memory_start_from_tree(uint32_t guess, const void *tree);
uint32_t root_cell_count(const void *tree, const char *name);

#ifdef __cplusplus
}
#endif

#endif
