// lib/'s memory routines: every alignment of source and destination, lengths around the
// word size and around the eight-word runs of memcpy and memset, overlaps in both
// directions, and bytes outside the range left untouched.
#include <gtest/gtest.h>

#include <cstring>

#include "lib/runtime.h"

namespace {

constexpr size_t kBuf = 192;
constexpr size_t kLengths[] = {0,  1,  2,  3,  4,  5,  7,  8,  9,  15, 16,  17,  31,
                               32, 33, 35, 36, 63, 64, 65, 67, 95, 96, 100, 131, 180};

struct Buffer {
  alignas(8) unsigned char b[kBuf];
  explicit Buffer(unsigned seed) {
    for (size_t i = 0; i < kBuf; i++)
      b[i] = static_cast<unsigned char>(seed + i * 7);
  }
};

TEST(RuntimeMemory, MemsetEveryAlignmentAndLength) {
  for (size_t off = 0; off < 8; off++) {
    for (size_t len : kLengths) {
      Buffer got(1), want(1);
      EXPECT_EQ(vorel_rt_memset(got.b + off, 0x1a5, len), got.b + off);  // value cut to a byte
      std::memset(want.b + off, 0xa5, len);
      EXPECT_EQ(std::memcmp(got.b, want.b, kBuf), 0) << "off " << off << " len " << len;
    }
  }
}

TEST(RuntimeMemory, MemcpyEveryAlignmentAndLength) {
  for (size_t so = 0; so < 4; so++) {
    for (size_t d = 0; d < 4; d++) {
      for (size_t len : kLengths) {
        Buffer src(3), got(100), want(100);
        EXPECT_EQ(vorel_rt_memcpy(got.b + d, src.b + so, len), got.b + d);
        std::memcpy(want.b + d, src.b + so, len);
        EXPECT_EQ(std::memcmp(got.b, want.b, kBuf), 0) << so << " " << d << " " << len;
      }
    }
  }
}

// memcpy copies upwards, so a destination below an overlapping source is safe.
TEST(RuntimeMemory, MemcpyCopiesForwardOverOverlap) {
  for (size_t len : {40, 150}) {
    for (size_t shift : {1, 3, 4, 8, 28, 32, 36}) {
      Buffer got(5), want(5);
      vorel_rt_memcpy(got.b, got.b + shift, len);
      std::memmove(want.b, want.b + shift, len);
      EXPECT_EQ(std::memcmp(got.b, want.b, kBuf), 0) << shift << " " << len;
    }
  }
}

TEST(RuntimeMemory, MemmoveOverlapsBothWays) {
  const struct {
    size_t dst, src, len;
  } cases[] = {
      {0, 1, 40}, {1, 0, 40},  {0, 4, 40},  {4, 0, 40}, {3, 0, 33},   {0, 3, 33},
      {8, 4, 20}, {4, 8, 20},  {5, 6, 1},   {6, 5, 1},  {10, 10, 20}, {2, 9, 0},
      {9, 2, 0},  {0, 32, 32}, {32, 0, 32}, {1, 2, 62}, {2, 1, 62},
  };
  for (const auto &c : cases) {
    Buffer got(9), want(9);
    EXPECT_EQ(vorel_rt_memmove(got.b + c.dst, got.b + c.src, c.len), got.b + c.dst);
    std::memmove(want.b + c.dst, want.b + c.src, c.len);
    EXPECT_EQ(std::memcmp(got.b, want.b, kBuf), 0) << c.dst << " " << c.src << " " << c.len;
  }
}

TEST(RuntimeMemory, Memcmp) {
  const struct {
    const char *a, *b;
    size_t n;
    int sign;
  } cases[] = {
      {"", "", 0, 0},         {"abc", "abd", 2, 0},   {"abc", "abd", 3, -1},
      {"abd", "abc", 3, 1},   {"\x80", "\x7f", 1, 1}, {"\x00x", "\x00y", 2, -1},
      {"a\0b", "a\0b", 3, 0}, {"xyz", "abc", 0, 0},
  };
  for (const auto &c : cases) {
    int r = vorel_rt_memcmp(c.a, c.b, c.n);
    EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " " << c.b << " " << c.n;
  }
}

TEST(RuntimeMemory, Memchr) {
  const unsigned char s[] = {'a', 0, 'b', 0xff, 'b'};
  const struct {
    int c;
    size_t n;
    long at;
  } cases[] = {
      {'a', 5, 0},  {0, 5, 1},    {'b', 5, 2},  {0xff, 5, 3}, {-1, 5, 3},  // converted to a byte
      {'b', 2, -1}, {'a', 0, -1}, {'z', 5, -1},
  };
  for (const auto &c : cases) {
    const void *r = vorel_rt_memchr(s, c.c, c.n);
    EXPECT_EQ(r ? static_cast<const unsigned char *>(r) - s : -1, c.at) << c.c << " " << c.n;
  }
}

// The first match at every place in a word, from every start alignment, among bytes that
// differ from the one sought by a single bit or by borrowing (0x01 below 0x00, 0x80 after).
TEST(RuntimeMemory, MemchrFindsTheFirstMatchAcrossWords) {
  alignas(8) unsigned char s[48];
  for (int sought : {0x00, 0x80, 0xff, 0x01}) {
    for (size_t start = 0; start < 4; start++) {
      for (size_t at = start; at < 40; at++) {
        for (size_t i = 0; i < sizeof(s); i++)
          s[i] = static_cast<unsigned char>(sought ^ (i % 3 == 0 ? 0x01 : 0x80));
        s[at] = static_cast<unsigned char>(sought);
        s[at + 2] = static_cast<unsigned char>(sought);  // a later match is not the answer
        for (size_t n : {at - start, at - start + 1, sizeof(s) - start}) {
          const void *r = vorel_rt_memchr(s + start, sought, n);
          const void *want = n > at - start ? s + at : nullptr;
          EXPECT_EQ(r, want) << sought << " " << start << " " << at << " " << n;
        }
      }
    }
  }
}

}  // namespace
