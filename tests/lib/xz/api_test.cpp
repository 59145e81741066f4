// The decoder's interface: allocation through the hooks, the CRC table, reuse, offsets.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/lib/xz/test_hooks.h"
#include "lib/xz/xz_private.h"
#include "tests/lib/xz/xz_test_util.h"

using namespace xz_test;

namespace {

TEST(Crc32, TableAndCheckValue) {
  xz_crc32_init();
  EXPECT_EQ(crc32_lut[0], 0u);
  EXPECT_EQ(crc32_lut[1], 0x77073096u);
  EXPECT_EQ(crc32_lut[128], 0xEDB88320u);
  EXPECT_EQ(crc32_lut[255], 0x2D02EF8Du);
  const uint8_t check[] = "123456789";
  EXPECT_EQ(xz::crc32(check, 9, 0), 0xCBF43926u);
  // Continuing from an earlier value gives the CRC of the whole.
  EXPECT_EQ(xz::crc32(check + 4, 5, xz::crc32(check, 4, 0)), 0xCBF43926u);
}

bytes pseudo_random(size_t n, uint32_t x) {
  bytes data(n);
  for (uint8_t &b : data) {
    x = x * 1103515245 + 12345;
    b = (uint8_t)(x >> 16);
  }
  return data;
}

// Byte-wise and a word a step (any start alignment) agree with the bitwise CRC.
TEST(Crc32, LongRunsMatchTheBitwiseCrc) {
  xz_crc32_init();
  xz::crc32_slices slices;
  xz::crc32_slices_init(&slices);
  const bytes data = pseudo_random(200003, 12345);
  for (size_t n : {16383u, 16384u, 16385u, 65539u, 200003u}) {
    EXPECT_EQ(xz::crc32(data.data(), n, 0), ref_crc32(data.data(), n)) << n;
    // Continued from a prefix.
    EXPECT_EQ(xz::crc32(data.data() + 7, n - 7, xz::crc32(data.data(), 7, 0)),
              ref_crc32(data.data(), n))
        << n;
  }
  for (size_t start = 0; start < 4; start++)
    for (size_t n : {0u, 1u, 3u, 4u, 5u, 6u, 7u, 8u, 11u, 64u, 65u, 4099u, 200000u})
      EXPECT_EQ(xz::crc32(data.data() + start, n, 0, &slices), ref_crc32(data.data() + start, n))
          << start << " " << n;
}

// The branch converter in one pass with the CRC (A32 assembly on ARM) gives the output and
// the CRC of the converter and the CRC apart: odd and even word counts, tails of 0..3
// bytes, BL words (top byte 0xEB) at the start, the end and throughout.
TEST(BcjArm, OnePassWithTheCrcMatchesTwoPasses) {
  xz_crc32_init();
  xz::crc32_slices slices;
  xz::crc32_slices_init(&slices);
  for (size_t n : {0u, 1u, 3u, 4u, 5u, 7u, 8u, 9u, 12u, 15u, 16u, 17u, 1023u, 4096u, 70001u}) {
    bytes data = pseudo_random(n, (uint32_t)n);
    for (size_t i = 3; i < n; i += 4)
      if (i < 8 || i + 8 > n || data[i] < 0x60)
        data[i] = 0xEB;
    bytes expected = data;
    xz::bcj_arm_decode(expected.data(), n);
    std::vector<uint32_t> words((n + 3) / 4 + 1);  // 4-byte aligned
    uint8_t *buf = reinterpret_cast<uint8_t *>(words.data());
    std::copy(data.begin(), data.end(), buf);
    const uint32_t crc = xz::bcj_arm_decode_crc32(buf, n, &slices);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), buf)) << n;
    EXPECT_EQ(crc, ref_crc32(expected.data(), n)) << n;
  }
}

TEST(Allocation, WholeStateUnder32KiBAndAllGivenBack) {
  ASSERT_EQ(live_blocks, 0);
  peak_bytes = 0;
  bytes in = data_file("c-base.xz");
  decoded d = decode(in, 64 << 10);
  EXPECT_EQ(d.ret, XZ_STREAM_END);
  EXPECT_GT(peak_bytes, 0u);
  EXPECT_LT(peak_bytes, 32u << 10);
  RecordProperty("decoder_bytes", (int)peak_bytes);
  EXPECT_EQ(live_blocks, 0);
  EXPECT_EQ(live_bytes, 0u);
}

TEST(Allocation, FailedHookGivesNull) {
  fail_next = true;
  EXPECT_EQ(xz_dec_init(XZ_SINGLE, 0), nullptr);
  EXPECT_EQ(live_blocks, 0);
}

TEST(Allocation, EndOfNullIsHarmless) {
  xz_dec_end(nullptr);
  EXPECT_EQ(live_blocks, 0);
}

// One decoder, several streams; input and output offsets other than 0.
TEST(Run, ReuseAndOffsets) {
  xz_crc32_init();
  bytes a = data_file("c-base.xz"), b = data_file("text.image.xz");
  bytes ra = data_file("small.raw"), rb = data_file("text.raw");
  xz_dec *s = xz_dec_init(XZ_SINGLE, 0);
  ASSERT_NE(s, nullptr);

  bytes in(3, 0xAA);
  in.insert(in.end(), a.begin(), a.end());
  bytes out(5 + ra.size() + rb.size());
  xz_buf buf = {in.data(), 3, in.size(), out.data(), 5, 5 + ra.size()};
  EXPECT_EQ(xz_dec_run(s, &buf), XZ_STREAM_END);
  EXPECT_EQ(buf.in_pos, in.size());
  EXPECT_EQ(buf.out_pos, 5 + ra.size());
  EXPECT_TRUE(std::equal(ra.begin(), ra.end(), out.begin() + 5));

  xz_buf buf2 = {b.data(), 0, b.size(), out.data(), buf.out_pos, out.size()};
  EXPECT_EQ(xz_dec_run(s, &buf2), XZ_STREAM_END);
  EXPECT_TRUE(std::equal(rb.begin(), rb.end(), out.begin() + 5 + ra.size()));
  EXPECT_TRUE(std::equal(ra.begin(), ra.end(), out.begin() + 5));
  xz_dec_end(s);
  EXPECT_EQ(live_blocks, 0);
}

TEST(Run, PositionsPastTheirSizesAreBufError) {
  xz_crc32_init();
  xz_dec *s = xz_dec_init(XZ_SINGLE, 0);
  ASSERT_NE(s, nullptr);
  uint8_t in[12] = {}, out[4];
  xz_buf b = {in, 13, 12, out, 0, 4};
  EXPECT_EQ(xz_dec_run(s, &b), XZ_BUF_ERROR);
  xz_buf c = {in, 0, 12, out, 5, 4};
  EXPECT_EQ(xz_dec_run(s, &c), XZ_BUF_ERROR);
  xz_dec_end(s);
}

}  // namespace
