// Every generated stream decodes to its original, whatever the output limit says.
#include <gtest/gtest.h>

#include "tests/lib/xz/xz_test_util.h"

using namespace xz_test;

namespace {

class RoundTrip : public ::testing::TestWithParam<std::pair<std::string, std::string>> {};

TEST_P(RoundTrip, DecodesToTheOriginal) {
  bytes in = data_file(GetParam().first), raw = data_file(GetParam().second);
  ASSERT_FALSE(in.empty());
  const size_t stream_size = in.size();
  // The image puts a size word behind the stream; it must not be read as anything.
  in.insert(in.end(), {0x78, 0x56, 0x34, 0x12});

  decoded exact = decode(in, raw.size());
  EXPECT_EQ(exact.ret, XZ_STREAM_END);
  EXPECT_EQ(exact.in_pos, stream_size);
  EXPECT_EQ(exact.out_pos, raw.size());
  EXPECT_TRUE(exact.out == raw);

  // No limit, as the image decodes its payload: the buffer is still only as large as the
  // output.
  if (GetParam().first.find(".image.") != std::string::npos) {
    decoded unlimited = decode(in, raw.size(), 0xFFFFFFFF);
    EXPECT_EQ(unlimited.ret, XZ_STREAM_END);
    EXPECT_TRUE(unlimited.out == raw);
  }

  // One byte short: the last chunk does not fit.
  if (!raw.empty()) {
    decoded shorter = decode(in, raw.size() - 1);
    EXPECT_EQ(shorter.ret, XZ_BUF_ERROR);
  }
}

std::string case_name(const ::testing::TestParamInfo<std::pair<std::string, std::string>> &i) {
  std::string n = i.param.first.substr(0, i.param.first.size() - 3);
  for (char &c : n)
    if (!isalnum((unsigned char)c))
      c = '_';
  return n;
}

INSTANTIATE_TEST_SUITE_P(Generated, RoundTrip, ::testing::ValuesIn(data_cases()), case_name);

}  // namespace
