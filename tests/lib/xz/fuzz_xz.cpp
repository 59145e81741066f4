// libFuzzer target: any input, a bounded output buffer. Whatever the decoder accepts,
// liblzma must accept with the same output; whatever liblzma accepts, the decoder must
// accept too unless it uses options this decoder leaves out.
#include <lzma.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "tests/lib/xz/test_hooks.h"
#include "lib/xz/xz.h"

namespace {
constexpr size_t kOutMax = 1 << 20;
// Enough for the test streams' 32 MiB dictionaries, not for what a fuzzed header may ask.
constexpr uint64_t kLiblzmaMemlimit = 40 << 20;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static bool ready = (xz_crc32_init(), true);
  (void)ready;
  static std::vector<uint8_t> ours(kOutMax), theirs(kOutMax);

  xz_dec *s = xz_dec_init(XZ_SINGLE, 0);
  if (!s)
    abort();
  xz_buf b = {data, 0, size, ours.data(), 0, kOutMax};
  xz_ret r = xz_dec_run(s, &b);
  xz_dec_end(s);
  if (xz_test::live_blocks != 0)
    abort();
  if (b.in_pos > size || b.out_pos > kOutMax)
    abort();

  uint64_t memlimit = kLiblzmaMemlimit;
  size_t in_pos = 0, out_pos = 0;
  lzma_ret lr = lzma_stream_buffer_decode(&memlimit, 0, nullptr, data, &in_pos, size, theirs.data(),
                                          &out_pos, kOutMax);
  if (r == XZ_STREAM_END) {
    if (lr == LZMA_MEMLIMIT_ERROR)
      return 0;
    if (lr != LZMA_OK || out_pos != b.out_pos || in_pos != b.in_pos ||
        memcmp(ours.data(), theirs.data(), out_pos) != 0)
      abort();
  } else if (lr == LZMA_OK && r != XZ_OPTIONS_ERROR) {
    abort();
  }
  return 0;
}
