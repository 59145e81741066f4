// run_payload_decompression: the payload to the kernel's destination, once per boot.
#include "image_decompress.h"
#include "decompress/boot_globals.h"
#include "image_info.h"

extern "C" int32_t run_payload_decompression(uint32_t destination, uint32_t start, uint32_t end) {
  arena_start = start;
  arena_end = end;
  emit_text("Uncompressing Vorel...");
  // The decoder sees the stream and the size word behind it; it stops at the footer. The
  // size word bounds its output: the overlap test and the UEFI region were sized from it.
  const uint8_t *in = image_payload_start;
  uint32_t in_size = static_cast<uint32_t>(image_payload_end - image_payload_start);
  int32_t r = xz_decompress_image(in, in_size,
                                  reinterpret_cast<uint8_t *>(static_cast<uintptr_t>(destination)),
                                  image_decompressed_size(), fatal_halt);
  if (r != 0)
    fatal_halt("decompressor returned an error");
  emit_text(" done, booting the kernel.\n");
  return 0;
}
