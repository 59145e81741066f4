// Differential: every generated stream decodes the same with liblzma (host only).
#include <gtest/gtest.h>
#include <lzma.h>

#include "tests/lib/xz/lzma_writer.h"
#include "tests/lib/xz/xz_test_util.h"

using namespace xz_test;

namespace {

class Oracle : public ::testing::TestWithParam<std::pair<std::string, std::string>> {};

TEST_P(Oracle, SameOutputAsLiblzma) {
  bytes in = data_file(GetParam().first), raw = data_file(GetParam().second);
  // One byte more than expected, so that output one byte too long shows up in the comparison
  // instead of ending as a full buffer.
  bytes theirs(raw.size() + 1);
  uint64_t memlimit = UINT64_MAX;
  size_t in_pos = 0, out_pos = 0;
  ASSERT_EQ(lzma_stream_buffer_decode(&memlimit, 0, nullptr, in.data(), &in_pos, in.size(),
                                      theirs.data(), &out_pos, theirs.size()),
            LZMA_OK);
  theirs.resize(out_pos);
  decoded ours = decode(in, raw.size());
  EXPECT_EQ(ours.ret, XZ_STREAM_END);
  // Equal output isn't enough: both decoders must also stop at the same input byte.
  EXPECT_EQ(ours.in_pos, in_pos);
  EXPECT_TRUE(ours.out == theirs);
  EXPECT_TRUE(theirs == raw);
}

INSTANTIATE_TEST_SUITE_P(Generated, Oracle, ::testing::ValuesIn(data_cases()));

}  // namespace

namespace {

bool liblzma_accepts(const bytes &in) {
  bytes out(1 << 16);
  uint64_t memlimit = UINT64_MAX;
  size_t in_pos = 0, out_pos = 0;
  return lzma_stream_buffer_decode(&memlimit, 0, nullptr, in.data(), &in_pos, in.size(), out.data(),
                                   &out_pos, out.size()) == LZMA_OK;
}

// The dictionary-size limit on distances is liblzma's too.
TEST(OracleCrafted, DictionaryLimitAsLiblzma) {
  // The block keeps dictionary byte 0, which means 4096 bytes. Distances count from 0, so 4095
  // reaches the oldest byte allowed and 4096 one further. With 5000 literals written, both point
  // at existing data, and only the dictionary limit can tell them apart.
  for (uint32_t dist : {4095u, 4096u}) {
    std::vector<lzma_op> ops;
    for (int i = 0; i < 5000; i++)
      ops.push_back(lit((uint8_t)(i * 7)));
    ops.push_back(match(dist, 2));
    xz_block b;
    bytes packed = lzma_encode(ops, &b.decoded);
    b.lzma2 = lzma2_lzma_chunk(packed, b.decoded.size());
    // A zero control byte ends the LZMA2 data.
    b.lzma2.push_back(0);
    bytes xz = xz_stream({b});
    // Only agreement is checked, not which answer is right.
    EXPECT_EQ(liblzma_accepts(xz), decode(xz, 1 << 16).ret == XZ_STREAM_END) << dist;
  }
}

}  // namespace
