// arena_alloc / arena_free over a fake address range (nothing is dereferenced).
#include <gtest/gtest.h>

#include "decompress/boot_globals.h"
#include "image_decompress.h"

namespace {

const uint32_t START = 0x10000;
const uint32_t END = START + 0x100;

class Arena : public ::testing::Test {
protected:
  void SetUp() override {
    arena_start = START;
    arena_end = END;
    arena_next = 0;
    arena_alloc_count = 0;
  }
  static uint32_t alloc(int32_t size) {
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(arena_alloc(size)));
  }
};

TEST_F(Arena, BlocksAreFourByteAlignedAndCounted) {
  EXPECT_EQ(alloc(1), START);
  EXPECT_EQ(alloc(5), START + 4);
  EXPECT_EQ(alloc(0), START + 12);  // size 0: the rounded position, and it counts
  EXPECT_EQ(arena_next, START + 12);
  EXPECT_EQ(arena_alloc_count, 3);
}

TEST_F(Arena, UnalignedStartIsRoundedUp) {
  arena_start = START + 1;
  EXPECT_EQ(alloc(4), START + 4);
}

TEST_F(Arena, NegativeSizeChangesNothing) {
  alloc(8);
  EXPECT_EQ(alloc(-1), 0u);
  EXPECT_EQ(alloc(INT32_MIN), 0u);
  EXPECT_EQ(arena_next, START + 8);
  EXPECT_EQ(arena_alloc_count, 1);
}

TEST_F(Arena, ExactFitIsRefusedOneByteLessIsGranted) {
  EXPECT_EQ(alloc(0x100), 0u);  // would end exactly at arena_end
  arena_next = 0;
  EXPECT_EQ(alloc(0xFF), START);
  EXPECT_EQ(arena_alloc_count, 1);
}

TEST_F(Arena, RefusalLeavesTheArenaFullUntilEveryBlockIsFreed) {
  alloc(0x10);
  alloc(0x10);
  EXPECT_EQ(alloc(0x1000), 0u);
  EXPECT_EQ(arena_next, START + 0x20 + 0x1000);  // advanced although refused
  EXPECT_EQ(arena_alloc_count, 2);
  EXPECT_EQ(alloc(4), 0u);
  arena_free(nullptr);
  EXPECT_EQ(alloc(4), 0u);  // one block still out
  arena_free(nullptr);
  EXPECT_EQ(arena_alloc_count, 0);
  EXPECT_EQ(arena_next, START);
  EXPECT_EQ(alloc(4), START);
}

TEST_F(Arena, FreeAtZeroGoesNegativeAndKeepsThePosition) {
  alloc(8);
  arena_free(nullptr);
  arena_next = START + 0x40;
  arena_free(nullptr);
  EXPECT_EQ(arena_alloc_count, -1);
  EXPECT_EQ(arena_next, START + 0x40);
}

// A block may never wrap past the top of the address space, neither by its size nor by the
// rounding of a position that a refused request left near the top.
TEST_F(Arena, BlocksThatWouldWrapAreRefused) {
  arena_start = 0x80000100;
  arena_end = 0x80010000;
  EXPECT_EQ(alloc(INT32_MAX), 0u);
  EXPECT_EQ(alloc(4), 0u);
  EXPECT_EQ(alloc(0), 0u);

  SetUp();
  arena_start = 0xF0000000;
  arena_end = 0xF0010000;
  EXPECT_EQ(alloc(0x0FFFFFFE), 0u);  // leaves the position at 0xFFFFFFFE
  EXPECT_EQ(alloc(4), 0u);           // rounding it up would wrap to 0
  arena_free(nullptr);
  arena_free(nullptr);
  EXPECT_EQ(arena_alloc_count, -2);
}

}  // namespace
