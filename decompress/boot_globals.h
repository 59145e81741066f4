// Zero-initialised globals of the boot path and the payload bounds. In the image they are
// reached through the GOT, whose words the entry code adjusts before the decompression
// runs; nothing here may be touched before that fix-up.
#ifndef VOREL_DECOMPRESS_BOOT_GLOBALS_H
#define VOREL_DECOMPRESS_BOOT_GLOBALS_H

#include <stdint.h>

#define BOOT_GOT __attribute__((visibility("default")))

extern "C" {
extern uint32_t arena_start BOOT_GOT;
extern uint32_t arena_end BOOT_GOT;
extern uint32_t arena_next BOOT_GOT;  // 0: nothing handed out yet
extern int32_t arena_alloc_count BOOT_GOT;

// The XZ stream; decompressed_size_word follows it, image_payload_end follows that.
extern const uint8_t image_payload_start[] BOOT_GOT;
extern const uint8_t image_payload_end[] BOOT_GOT;
}

#endif
