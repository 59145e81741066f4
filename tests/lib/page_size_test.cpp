// Page rounding: the 32-bit wrap past the last whole page, which alloc_pages_below and the
// file loader refuse before rounding, and the same sizes rounded in 64 bits.
#include <gtest/gtest.h>

#include "page_size.h"

namespace {

struct page_row {
  uint64_t bytes;
  uint32_t up32, count32;  // rounded in 32 bits
  uint64_t up64;
};

constexpr page_row kRows[] = {
    {0, 0, 0, 0},
    {1, 0x1000, 1, 0x1000},
    {0x1000, 0x1000, 1, 0x1000},
    {0x1001, 0x2000, 2, 0x2000},
    {PAGE_ROUND_MAX, 0xFFFFF000, 0xFFFFF, 0xFFFFF000},
    {PAGE_ROUND_MAX + 1, 0, 0, 0x100000000},
    {0xFFFFFFFF, 0, 0, 0x100000000},
};

TEST(PageSize, RoundsUpAndWrapsOnlyIn32Bits) {
  for (const page_row &r : kRows) {
    uint32_t b32 = static_cast<uint32_t>(r.bytes);
    EXPECT_EQ(page_round_up(b32), r.up32) << r.bytes;
    EXPECT_EQ(page_count(b32), r.count32) << r.bytes;
    EXPECT_EQ(page_round_up(r.bytes), r.up64) << r.bytes;
    EXPECT_EQ(page_count(r.bytes), r.up64 / EFI_PAGE_SIZE) << r.bytes;
  }
}

TEST(PageSize, RoundsDown) {
  EXPECT_EQ(page_round_down(0x1FFFu), 0x1000u);
  EXPECT_EQ(page_round_down(0x2000u), 0x2000u);
  // A limit of 0xFFFFFFFF: one more wraps to 0, and one less than that is the limit again.
  EXPECT_EQ(page_round_down(0xFFFFFFFFu + 1u) - 1u, 0xFFFFFFFFu);
  EXPECT_EQ(page_round_down(0x2000000u) - 1u, 0x1FFFFFFu);
}

}  // namespace
