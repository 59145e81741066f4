// Differential: every generated stream decodes the same with liblzma (host only).
#include <gtest/gtest.h>
#include <lzma.h>

#include "tests/xz/xz_test_util.h"

using namespace xz_test;

namespace {

// Decodes a stream with liblzma and with our decoder and requires the same bytes and the same end
// position in the input, with the expected plain file as a third witness.
class Oracle : public ::testing::TestWithParam<std::pair<std::string, std::string>> {};

TEST_P(Oracle, SameOutputAsLiblzma) {
  bytes in = data_file(GetParam().first), raw = data_file(GetParam().second);
  // The spare byte lets liblzma write one byte too many, which then shows as a difference from
  // raw.
  bytes theirs(raw.size() + 1);
  uint64_t memlimit = UINT64_MAX;
  size_t in_pos = 0, out_pos = 0;
  ASSERT_EQ(lzma_stream_buffer_decode(&memlimit, 0, nullptr, in.data(), &in_pos, in.size(),
                                      theirs.data(), &out_pos, theirs.size()),
            LZMA_OK);
  theirs.resize(out_pos);
  decoded ours = decode(in, raw.size());
  EXPECT_EQ(ours.ret, XZ_STREAM_END);
  EXPECT_EQ(ours.in_pos, in_pos);
  EXPECT_TRUE(ours.out == theirs);
  EXPECT_TRUE(theirs == raw);
}

INSTANTIATE_TEST_SUITE_P(Generated, Oracle, ::testing::ValuesIn(data_cases()));

}  // namespace
