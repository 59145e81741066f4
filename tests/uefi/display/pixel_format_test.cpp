// Mode depth and channel extraction from pixel masks.
#include <gtest/gtest.h>

#include "uefi/display/pixel_format.h"

namespace {

// Checks how pixel masks turn into a bit position, a width and a mode depth, and which formats
// count as usable. Widths run from the lowest to the highest set bit, so 0x0f0f is 12 wide
// although only eight bits are set.
struct mask_row {
  uint32_t mask;
  uint8_t shift;
  uint8_t width;
};

TEST(MaskPositionAndWidth, SpansFromLowestToHighestSetBit) {
  const mask_row rows[] = {
      {0, 0, 0},           {0x1, 0, 1},         {0xf800, 11, 5},
      {0x07e0, 5, 6},      {0x001f, 0, 5},      {0x0f0f, 0, 12},  // a gap counts
      {0xff000000, 24, 8}, {0x80000000, 31, 1}, {0xffffffff, 0, 32},
  };
  for (const mask_row &r : rows) {
    // Neither 99 is a valid answer, so the row for mask 0 proves that both outputs are written
    // even when no bit is set.
    uint8_t shift = 99, width = 99;
    mask_position_and_width(r.mask, &shift, &width);
    EXPECT_EQ(shift, r.shift) << std::hex << r.mask;
    EXPECT_EQ(width, r.width) << std::hex << r.mask;
  }
}

TEST(PixelDepth, IsThirtyTwoUnlessBitMask) {
  EXPECT_EQ(pixel_depth(0, 0, 0, 0, 0), 32u);
  EXPECT_EQ(pixel_depth(1, 1, 2, 3, 4), 32u);
  // Only format 2 looks at the masks; format 3 reports 32 although it is not usable.
  EXPECT_EQ(pixel_depth(3, 0, 0, 0, 0), 32u);
  EXPECT_EQ(pixel_depth(2, 0xf800, 0x07e0, 0x001f, 0), 16u);
  EXPECT_EQ(pixel_depth(2, 0xff0000, 0xff00, 0xff, 0xff000000), 32u);
  // The highest set bit is 29 and the lowest is 0, hence 30.
  EXPECT_EQ(pixel_depth(2, 0x3ff00000, 0xffc00, 0x3ff, 0), 30u);
  EXPECT_EQ(pixel_depth(2, 0, 0, 0, 0), 0u);
  // Overlapping masks span once.
  EXPECT_EQ(pixel_depth(2, 0xff, 0xff, 0xff, 0), 8u);
}

TEST(PixelFormatUsable, BltOnlyAndAboveAreNot) {
  EXPECT_TRUE(pixel_format_usable(0));
  EXPECT_TRUE(pixel_format_usable(2));
  EXPECT_FALSE(pixel_format_usable(3));
  EXPECT_FALSE(pixel_format_usable(4));
  // Read as signed: a negative format counts as usable.
  EXPECT_TRUE(pixel_format_usable(0xffffffffu));
}

}  // namespace
