// Hand-made LZMA2 streams: distances that reach past the written output or the
// dictionary, matches past a chunk's end, end markers, and the LZMA2 chunk rules.
#include <gtest/gtest.h>

#include <functional>

#include "tests/lib/xz/lzma_writer.h"
#include "tests/lib/xz/xz_test_util.h"

using namespace xz_test;

namespace {

std::vector<lzma_op> literals(const char *s) {
  std::vector<lzma_op> ops;
  for (; *s; s++)
    ops.push_back(lit((uint8_t)*s));
  return ops;
}

std::vector<lzma_op> operator+(std::vector<lzma_op> a, const std::vector<lzma_op> &b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// One block of one LZMA chunk (with dictionary reset and properties), then the end marker.
xz_block lzma_block(const std::vector<lzma_op> &ops, uint8_t dict = 0, size_t usize = 0) {
  xz_block b;
  bytes packed = lzma_encode(ops, &b.decoded);
  b.lzma2 = lzma2_lzma_chunk(packed, usize ? usize : b.decoded.size());
  b.lzma2.push_back(0);
  b.dict = dict;
  return b;
}

decoded run(const bytes &xz) { return decode(xz, 1 << 16); }

TEST(Crafted, ValidSymbolsDecode) {
  // Literals, a match, the matched literal behind it, rep0 and a short rep.
  auto ops = literals("abcdefgh") +
             std::vector<lzma_op>{match(7, 8), lit('x'), rep0(5), short_rep(), match(0, 20)};
  xz_block b = lzma_block(ops);
  ASSERT_EQ(b.decoded.size(), 8u + 8 + 1 + 5 + 1 + 20);
  decoded d = run(xz_stream({b}));
  EXPECT_EQ(d.ret, XZ_STREAM_END);
  EXPECT_TRUE(d.out == b.decoded);
}

struct bad_distance {
  const char *name;
  std::vector<lzma_op> ops;
  xz_ret expected;
};

class Distance : public ::testing::TestWithParam<bad_distance> {};

TEST_P(Distance, OnlyWrittenBytesAreReachable) {
  EXPECT_EQ(run(xz_stream({lzma_block(GetParam().ops)})).ret, GetParam().expected);
}

std::vector<lzma_op> many_literals(size_t n) {
  std::vector<lzma_op> ops;
  for (size_t i = 0; i < n; i++)
    ops.push_back(lit((uint8_t)(i * 7)));
  return ops;
}

const bad_distance kDistances[] = {
    {"last written byte", literals("abcd") + std::vector<lzma_op>{match(3, 4)}, XZ_STREAM_END},
    {"one past the first byte", literals("abcd") + std::vector<lzma_op>{match(4, 2)},
     XZ_DATA_ERROR},
    {"far past", literals("ab") + std::vector<lzma_op>{match(100000, 2)}, XZ_DATA_ERROR},
    {"short rep with nothing written", {short_rep()}, XZ_DATA_ERROR},
    {"rep0 with nothing written", {rep0(3)}, XZ_DATA_ERROR},
    {"match with nothing written", {match(0, 2)}, XZ_DATA_ERROR},
    {"end marker", literals("ab") + std::vector<lzma_op>{end_marker()}, XZ_DATA_ERROR},
    // Dictionary byte 0 is 4 KiB: distances must stay below it even with more written.
    {"last dictionary byte", many_literals(5000) + std::vector<lzma_op>{match(4095, 2)},
     XZ_STREAM_END},
    {"past the dictionary", many_literals(5000) + std::vector<lzma_op>{match(4096, 2)},
     XZ_DATA_ERROR},
};

INSTANTIATE_TEST_SUITE_P(Table, Distance, ::testing::ValuesIn(kDistances),
                         [](const ::testing::TestParamInfo<bad_distance> &i) {
                           std::string n = i.param.name;
                           for (char &c : n)
                             if (!isalnum((unsigned char)c))
                               c = '_';
                           return n;
                         });

// A new block resets the dictionary: its matches cannot reach the block before it.
TEST(Crafted, NoMatchIntoThePreviousBlock) {
  xz_block first = lzma_block(literals("0123456789"));
  xz_block ok = lzma_block(literals("ab") + std::vector<lzma_op>{match(1, 2)});
  xz_block bad = lzma_block(literals("ab") + std::vector<lzma_op>{match(5, 2)});
  decoded d = run(xz_stream({first, ok}));
  EXPECT_EQ(d.ret, XZ_STREAM_END);
  EXPECT_EQ(d.out_pos, 14u);
  EXPECT_EQ(run(xz_stream({first, bad})).ret, XZ_DATA_ERROR);
}

TEST(Crafted, MatchPastTheChunkEnd) {
  auto ops = literals("abcd") + std::vector<lzma_op>{match(3, 10)};
  EXPECT_EQ(run(xz_stream({lzma_block(ops, 0, 13)})).ret, XZ_DATA_ERROR);
  EXPECT_EQ(run(xz_stream({lzma_block(ops, 0, 14)})).ret, XZ_STREAM_END);
}

// The chunk's compressed size must be exactly what the range decoder reads.
TEST(Crafted, CompressedSizeMustBeExact) {
  bytes decoded_bytes;
  bytes packed = lzma_encode(literals("hello, hello, hello"), &decoded_bytes);
  for (int extra : {-1, 1}) {
    bytes p = packed;
    if (extra > 0)
      p.push_back(0);
    else
      p.pop_back();
    xz_block b;
    b.decoded = decoded_bytes;
    b.lzma2 = lzma2_lzma_chunk(p, decoded_bytes.size());
    b.lzma2.push_back(0);
    EXPECT_EQ(run(xz_stream({b}, 0)).ret, XZ_DATA_ERROR) << extra;
  }
}

struct chunk_rule {
  const char *name;
  std::function<bytes()> lzma2;  // block data, end marker included
  xz_ret expected;
};

const bytes kAbc = {'a', 'b', 'c'};

// "abc" as an LZMA chunk; after is what the dictionary holds before it.
bytes abc_lzma_chunk(uint8_t control, uint8_t props = 0x5D, const bytes &after = {}) {
  bytes d;
  bytes packed = lzma_encode(literals("abc"), &d, after);
  return lzma2_lzma_chunk(packed, d.size(), control, props);
}

bytes cat(std::initializer_list<bytes> parts) {
  bytes r;
  for (const bytes &p : parts)
    r.insert(r.end(), p.begin(), p.end());
  r.push_back(0);
  return r;
}

const chunk_rule kChunkRules[] = {
    {"stored chunks",
     [] {
       return cat({lzma2_stored_chunk(kAbc, true), lzma2_stored_chunk(kAbc, false)});
     },
     XZ_STREAM_END},
    {"stored then LZMA with properties",
     [] {
       return cat({lzma2_stored_chunk(kAbc, true), abc_lzma_chunk(0xC0, 0x5D, kAbc)});
     },
     XZ_STREAM_END},
    {"LZMA then state reset",
     [] {
       return cat({abc_lzma_chunk(0xE0), abc_lzma_chunk(0xA0, 0x5D, kAbc)});
     },
     XZ_STREAM_END},
    {"first chunk without dictionary reset", [] { return cat({lzma2_stored_chunk(kAbc, false)}); },
     XZ_DATA_ERROR},
    {"first LZMA chunk without dictionary reset", [] { return cat({abc_lzma_chunk(0xC0)}); },
     XZ_DATA_ERROR},
    {"LZMA without properties after a dictionary reset",
     [] {
       return cat({lzma2_stored_chunk(kAbc, true), abc_lzma_chunk(0xA0)});
     },
     XZ_DATA_ERROR},
    {"lc plus lp above 4", [] { return cat({abc_lzma_chunk(0xE0, (2 * 5 + 1) * 9 + 4)}); },
     XZ_DATA_ERROR},
    {"properties byte 225", [] { return cat({abc_lzma_chunk(0xE0, 225)}); }, XZ_DATA_ERROR},
    {"control byte 3",
     [] {
       return cat({lzma2_stored_chunk(kAbc, true), bytes{3}});
     },
     XZ_DATA_ERROR},
    {"control byte 0x7F",
     [] {
       return cat({lzma2_stored_chunk(kAbc, true), bytes{0x7F}});
     },
     XZ_DATA_ERROR},
};

class ChunkRule : public ::testing::TestWithParam<chunk_rule> {};

TEST_P(ChunkRule, GivesItsResultCode) {
  xz_block b;
  b.lzma2 = GetParam().lzma2();
  // The check and the index are of no interest here: no check, and the sizes are what a
  // well-formed block would have (only the first result code matters).
  b.decoded = bytes(6, 0);
  decoded d = run(xz_stream({b}, 0));
  if (GetParam().expected == XZ_STREAM_END) {
    EXPECT_EQ(d.out_pos, 6u);
    b.decoded = d.out;
    d = run(xz_stream({b}, 1));
  }
  EXPECT_EQ(d.ret, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Table, ChunkRule, ::testing::ValuesIn(kChunkRules),
                         [](const ::testing::TestParamInfo<chunk_rule> &i) {
                           std::string n = i.param.name;
                           for (char &c : n)
                             if (!isalnum((unsigned char)c))
                               c = '_';
                           return n;
                         });

}  // namespace
