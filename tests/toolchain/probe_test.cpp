// The unit tests must run in the target's ABI: 32-bit pointers and size_t on the arm
// flavor, whatever the host is.
#include <gtest/gtest.h>
#include <cstdint>

TEST(Toolchain, AbiWidths) {
#if defined(__arm__)
  EXPECT_EQ(sizeof(void *), 4u);
  EXPECT_EQ(sizeof(size_t), 4u);
#endif
  EXPECT_EQ(sizeof(uint64_t), 8u);
}
