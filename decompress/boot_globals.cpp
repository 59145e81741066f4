#include "decompress/boot_globals.h"

extern "C" {
uint32_t arena_start;
uint32_t arena_end;
uint32_t arena_next;
int32_t arena_alloc_count;
uint32_t crc32_lut[256];  // the XZ decoder's table: filled by xz_crc32_init, read by the decoder
}
