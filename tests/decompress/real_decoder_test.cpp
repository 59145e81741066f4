// xz_decompress_image with the real decoder over the real arena (32-bit pointers, so the
// arm flavor only): the payload's format decodes, the arena is handed back whole, and the
// bytes behind the stream's footer are not read as part of it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "decompress/boot_globals.h"
#include "image_decompress.h"

namespace {

// 64 BL instructions and some text, as the image build compresses a kernel:
// xz --check=crc32 --arm --lzma2=preset=9,dict=32MiB -T1
std::vector<uint8_t> kernel() {
  std::vector<uint8_t> k;
  for (uint32_t i = 0; i < 64; ++i) {
    uint32_t bl = 0xEB000000u | ((i * 7) & 0xFFFFFF);
    for (int b = 0; b < 4; ++b)
      k.push_back(uint8_t(bl >> (8 * b)));
  }
  for (int i = 0; i < 8; ++i) {
    const char *t = "the kernel's bytes, ";
    k.insert(k.end(), t, t + std::strlen(t));
  }
  return k;
}

const uint8_t STREAM[] = {
    0xfd, 0x37, 0x7a, 0x58, 0x5a, 0x00, 0x00, 0x01, 0x69, 0x22, 0xde, 0x36, 0x02, 0x01, 0x07, 0x00,
    0x21, 0x01, 0x1a, 0x00, 0xaf, 0xbb, 0x14, 0x35, 0xe0, 0x01, 0x9f, 0x00, 0x79, 0x5d, 0x00, 0x01,
    0x00, 0x36, 0x11, 0x50, 0x70, 0xd5, 0xbc, 0xe5, 0x2f, 0x4f, 0x52, 0xf7, 0xd0, 0x35, 0x0d, 0x41,
    0xe3, 0x2d, 0xbb, 0xc9, 0x1b, 0x9f, 0x64, 0x73, 0x86, 0x39, 0x08, 0x24, 0xd9, 0x97, 0xb6, 0xe5,
    0xd1, 0x68, 0x2e, 0xfd, 0xb3, 0x5a, 0x6d, 0x96, 0x56, 0x3f, 0xe1, 0x0f, 0x69, 0x5c, 0x56, 0x4d,
    0x8c, 0x9a, 0x4e, 0x60, 0xa8, 0x36, 0xe4, 0x59, 0xcc, 0x84, 0x45, 0x69, 0x7d, 0x43, 0x1b, 0x1d,
    0x37, 0x40, 0x6e, 0xf3, 0xf9, 0xe7, 0x8c, 0x3a, 0xbf, 0xe8, 0xce, 0x83, 0x05, 0xee, 0x51, 0xba,
    0xae, 0xd7, 0x16, 0x6a, 0xeb, 0x92, 0x5a, 0x15, 0x67, 0x8f, 0x07, 0x00, 0x6a, 0xb6, 0x2b, 0x07,
    0x3e, 0x37, 0x2f, 0x91, 0x7f, 0x33, 0x91, 0x81, 0x05, 0x41, 0xc5, 0x60, 0xfa, 0x14, 0x15, 0x1e,
    0xf1, 0x99, 0x6d, 0x17, 0xb1, 0x64, 0xc0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x63, 0x9a, 0xcb, 0x84,
    0x00, 0x01, 0x91, 0x01, 0xa0, 0x03, 0x00, 0x00, 0xd7, 0x9f, 0x22, 0x67, 0x3e, 0x30, 0x0d, 0x8b,
    0x02, 0x00, 0x00, 0x00, 0x00, 0x01, 0x59, 0x5a,
};

alignas(8) uint8_t arena[0x10000];
std::vector<std::string> messages;
void record(const char *m) { messages.push_back(m); }

uint32_t address(const void *p) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p)); }

class RealDecoder : public ::testing::Test {
protected:
  void SetUp() override { use_arena(sizeof arena); }
  void use_arena(uint32_t size) {
    arena_start = address(arena);
    arena_end = address(arena) + size;
    arena_next = 0;
    arena_alloc_count = 0;
    messages.clear();
  }
  // The stream followed by 4 bytes, as the image carries it with decompressed_size_word.
  std::vector<uint8_t> payload(uint32_t size_word) const {
    std::vector<uint8_t> p(STREAM, STREAM + sizeof STREAM);
    for (int b = 0; b < 4; ++b)
      p.push_back(uint8_t(size_word >> (8 * b)));
    return p;
  }
};

TEST_F(RealDecoder, DecodesAndGivesTheArenaBack) {
  const std::vector<uint8_t> want = kernel();
  for (uint32_t trailer : {uint32_t(want.size()), 0xFD377A58u, 0u}) {
    SetUp();
    std::vector<uint8_t> in = payload(trailer);
    std::vector<uint8_t> out(want.size() + 16, 0xAA);
    EXPECT_EQ(xz_decompress_image(in.data(), uint32_t(in.size()), out.data(), uint32_t(want.size()),
                                  record),
              0);
    EXPECT_TRUE(messages.empty());
    EXPECT_TRUE(std::equal(want.begin(), want.end(), out.begin()));
    EXPECT_EQ(out[want.size()], 0xAA);  // nothing past the kernel's end
    EXPECT_EQ(arena_alloc_count, 0);
    EXPECT_EQ(arena_next, arena_start);
  }
}

TEST_F(RealDecoder, ArenaTooSmallForTheDecoder) {
  use_arena(0x1000);
  std::vector<uint8_t> in = payload(0);
  std::vector<uint8_t> out(kernel().size());
  EXPECT_EQ(
      xz_decompress_image(in.data(), uint32_t(in.size()), out.data(), uint32_t(out.size()), record),
      -1);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], "XZ decompressor ran out of memory");
}

// Limits other than the stream's own size, as a damaged size word gives them: the decoder
// writes nothing at or past the limit, and the run is corrupt.
TEST_F(RealDecoder, LimitOtherThanTheStreamsSizeIsCorrupt) {
  const uint32_t real = uint32_t(kernel().size());
  for (uint32_t limit : {0u, 1u, 0x100u, real - 1, real + 1, 0xFFFFFFFFu}) {
    SetUp();
    std::vector<uint8_t> in = payload(limit);
    std::vector<uint8_t> out(real + 16, 0xAA);
    EXPECT_EQ(xz_decompress_image(in.data(), uint32_t(in.size()), out.data(), limit, record), -1)
        << limit;
    ASSERT_EQ(messages.size(), 1u) << limit;
    EXPECT_EQ(messages[0], "XZ-compressed data is corrupt") << limit;
    uint32_t written = limit < real ? limit : real;
    for (uint32_t i = written; i < out.size(); ++i)
      ASSERT_EQ(out[i], 0xAA) << limit << " at " << i;
    EXPECT_EQ(arena_alloc_count, 0);
  }
}

}  // namespace
