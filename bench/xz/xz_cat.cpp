// Decodes one .xz file with this project's decoder and writes the result to stdout, for
// whole-process comparisons with other decompressors (bench/xz/process.sh).
// Usage: xz_cat FILE.xz > OUT
#include <stdio.h>
#include <stdlib.h>

#include "lib/xz/xz.h"

int main(int argc, char **argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: %s FILE.xz\n", argv[0]);
    return 2;
  }
  FILE *f = fopen(argv[1], "rb");
  if (!f) {
    perror(argv[1]);
    return 1;
  }
  fseek(f, 0, SEEK_END);
  const size_t n = (size_t)ftell(f);
  fseek(f, 0, SEEK_SET);
  uint8_t *in = static_cast<uint8_t *>(malloc(n));
  if (fread(in, 1, n, f) != n) {
    perror(argv[1]);
    return 1;
  }
  fclose(f);
  // The output is a kernel image: 64 MiB is ample.
  const size_t cap = 64u << 20;
  uint8_t *out = static_cast<uint8_t *>(malloc(cap));
  xz_crc32_init();
  xz_dec *s = xz_dec_init(XZ_SINGLE, 0);
  xz_buf b = {in, 0, n, out, 0, cap};
  const xz_ret r = xz_dec_run(s, &b);
  xz_dec_end(s);
  if (r != XZ_STREAM_END) {
    fprintf(stderr, "%s: decoder failed: %d\n", argv[1], r);
    return 1;
  }
  return fwrite(out, 1, b.out_pos, stdout) == b.out_pos ? 0 : 1;
}
