// libFuzzer target for the LZMA2 layer alone, against liblzma's raw LZMA2 decoder: no
// CRC stands in the way, so the fuzzer reaches the LZMA decoder's corners. The first
// input byte picks the dictionary size, the rest is LZMA2 data. Both decoders must agree
// on success, output and bytes read.
#include <lzma.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "lib/xz/xz_private.h"

namespace {
constexpr size_t kOutMax = 1 << 20;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 1)
    return 0;
  static std::vector<uint8_t> ours(kOutMax), theirs(kOutMax);
  static xz::lzma2_dec s;
  const uint32_t dict = 4096u << (data[0] & 7);
  data++;
  size--;

  xz::lzma2_start(&s, dict);
  size_t in_pos = 0, out_pos = 0;
  xz_ret r = xz::lzma2_decode(&s, data, &in_pos, size, ours.data(), &out_pos, kOutMax);
  if (in_pos > size || out_pos > kOutMax)
    abort();

  lzma_options_lzma opt;
  memset(&opt, 0, sizeof opt);
  opt.dict_size = dict;
  lzma_filter filters[] = {{LZMA_FILTER_LZMA2, &opt}, {LZMA_VLI_UNKNOWN, nullptr}};
  size_t their_in = 0, their_out = 0;
  lzma_ret lr = lzma_raw_buffer_decode(filters, nullptr, data, &their_in, size, theirs.data(),
                                       &their_out, kOutMax);
  if ((r == XZ_STREAM_END) != (lr == LZMA_OK))
    abort();
  if (r == XZ_STREAM_END &&
      (their_in != in_pos || their_out != out_pos || memcmp(ours.data(), theirs.data(), out_pos)))
    abort();
  return 0;
}
