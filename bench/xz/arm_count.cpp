// Static armhf program for instruction counts under qemu-arm: decodes one .xz file with the
// image's decoder objects (soft-float A32, linked with --no-warn-mismatch; no floating-point
// value crosses the interface) or with liblzma, or only reads it (the start-up count to
// subtract). Prints the output size.
// Usage: arm_count FILE.xz vorel|liblzma|none
#include <lzma.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "bench/xz/read_file.h"
#include "lib/xz/xz.h"

extern "C" {
uint32_t crc32_lut[256];
void *arena_alloc(int32_t size) { return size < 0 ? nullptr : malloc((size_t)size); }
void arena_free(void *p) { free(p); }
}

int main(int argc, char **argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: %s FILE.xz vorel|liblzma|none\n", argv[0]);
    return 2;
  }
  std::vector<uint8_t> file = read_file(argv[1]);
  uint8_t *in = file.data();
  const size_t n = file.size();
  const size_t cap = 64u << 20;
  uint8_t *out = static_cast<uint8_t *>(malloc(cap));
  size_t got = 0;
  if (!strcmp(argv[2], "vorel")) {
    xz_crc32_init();
    xz_dec *s = xz_dec_init(XZ_SINGLE, 0);
    xz_buf b = {in, 0, n, out, 0, cap};
    const xz_ret r = xz_dec_run(s, &b);
    xz_dec_end(s);
    if (r != XZ_STREAM_END) {
      fprintf(stderr, "decoder failed: %d\n", r);
      return 1;
    }
    got = b.out_pos;
  } else if (!strcmp(argv[2], "liblzma")) {
    uint64_t memlimit = UINT64_MAX;
    size_t in_pos = 0;
    const lzma_ret r =
        lzma_stream_buffer_decode(&memlimit, 0, nullptr, in, &in_pos, n, out, &got, cap);
    if (r != LZMA_OK) {
      fprintf(stderr, "liblzma failed: %d\n", r);
      return 1;
    }
  }
  printf("%zu\n", got);
  return 0;
}
