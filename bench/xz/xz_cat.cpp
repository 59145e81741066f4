// Decodes one .xz file with this project's decoder and writes the result to stdout, for
// whole-process comparisons with other decompressors (bench/xz/process.sh).
// Usage: xz_cat FILE.xz > OUT
#include <stdio.h>
#include <stdlib.h>

#include "bench/xz/read_file.h"
#include "lib/xz/xz.h"

int main(int argc, char **argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: %s FILE.xz\n", argv[0]);
    return 2;
  }
  std::vector<uint8_t> file = read_file(argv[1]);
  uint8_t *in = file.data();
  const size_t n = file.size();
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
