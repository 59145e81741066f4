// Damaged, truncated and unsupported streams: each gives its own result code.
#include <gtest/gtest.h>

#include <functional>

#include "tests/lib/xz/xz_test_util.h"

using namespace xz_test;

namespace {

// Loads sound or unsupported streams, damages, cuts or extends them in memory, and compares the
// decoder's result code with the expected one. An edit that also repairs the CRC over its field
// gets past the checksum, so that the field's own value is judged; an edit without the repair
// tests the checksum or the data itself. Input that merely ends early must give XZ_BUF_ERROR,
// which keeps it apart from damage. Each case works on its own copy, so the order of the tests
// does not matter.
constexpr size_t kOut = 64 << 10;  // room for the 20 KiB input behind every stream

struct corruption {
  const char *name;
  const char *file;
  // Empty when the file is to be refused as it stands; it changes the bytes in place and repairs
  // any CRC itself.
  std::function<void(bytes &)> edit;
  xz_ret expected;
};

// XOR with a nonzero mask is sure to change the byte, whatever it held. No CRC is repaired here.
void flip(bytes &b, size_t off, uint8_t mask = 0x01) { b[off] ^= mask; }

// Offset of the first record's uncompressed size in the index.
size_t index_uncompressed_field(const bytes &xz) {
  // The added 1 steps over the index indicator byte. The two numbers after it have variable
  // length, so each must be measured to find the next.
  size_t p = parse_layout(xz).index + 1;
  p += vli_length(&xz[p]);        // number of records
  return p + vli_length(&xz[p]);  // past the unpadded size
}

// Offset of the LZMA2 dictionary byte (the last filter's only property byte) in the
// first block header; the header of these streams ends in that byte, padding and CRC.
size_t dict_byte(const bytes &xz) {
  // For a block at 12 with no size fields and one ARM filter, p starts at 14, moves to 16 past
  // that filter, and the result is 18.
  layout l = parse_layout(xz);
  size_t p = l.block + 2;
  uint32_t flags = xz[l.block + 1];
  if (flags & 0x40)
    p += vli_length(&xz[p]);
  if (flags & 0x80)
    p += vli_length(&xz[p]);
  // The low two bits hold the number of filters minus one, so the loop passes over those before
  // LZMA2 and stops at LZMA2 itself.
  for (uint32_t i = 0; i < (flags & 3); i++)
    p += 2;      // ARM filter: id 0x07, property size 0
  return p + 2;  // id 0x21, property size 1
}

// Rows follow the order of the stream. The same field can give two codes: a changed flag byte with
// its old CRC is XZ_DATA_ERROR, while a reserved flag under a correct CRC is XZ_OPTIONS_ERROR.
const corruption kCases[] = {
    // Stream header.
    {"magic", "c-base.xz", [](bytes &b) { flip(b, 0); }, XZ_FORMAT_ERROR},
    {"magic last byte", "c-base.xz", [](bytes &b) { flip(b, 5); }, XZ_FORMAT_ERROR},
    {".lzma file", "c-lzma-alone.xz", nullptr, XZ_FORMAT_ERROR},
    {"raw LZMA2", "c-raw.xz", nullptr, XZ_FORMAT_ERROR},
    {"flag bit, old CRC", "c-base.xz", [](bytes &b) { flip(b, 7, 0x02); }, XZ_DATA_ERROR},
    {"header CRC", "c-base.xz", [](bytes &b) { flip(b, 9); }, XZ_DATA_ERROR},
    {"reserved flag byte", "c-base.xz",
     [](bytes &b) {
       b[6] = 0x01;
       fix_header_crc(b);
     },
     XZ_OPTIONS_ERROR},
    {"reserved flag bits", "c-base.xz",
     [](bytes &b) {
       // The low four bits of this byte are the check type and the high four are reserved, so the
       // type stays as it was.
       b[7] |= 0x10;
       fix_header_crc(b);
     },
     XZ_OPTIONS_ERROR},
    {"check CRC-64", "c-crc64.xz", nullptr, XZ_OPTIONS_ERROR},
    {"check SHA-256", "c-sha256.xz", nullptr, XZ_OPTIONS_ERROR},
    {"check type 2", "c-base.xz",
     [](bytes &b) {
       b[7] = 2;
       fix_header_crc(b);
     },
     XZ_OPTIONS_ERROR},

    // Block header.
    {"block header byte", "c-base.xz", [](bytes &b) { flip(b, 14); }, XZ_DATA_ERROR},
    {"block header CRC", "c-base.xz",
     [](bytes &b) {
       layout l = parse_layout(b);
       // block_size covers the block header alone, so this is the last byte of the header's CRC
       // and not the end of the compressed data.
       flip(b, l.block + l.block_size - 1);
     },
     XZ_DATA_ERROR},
    {"block flags reserved", "c-base.xz",
     [](bytes &b) {
       // The first block header starts at 12, straight after the 12-byte stream header, which puts
       // its flags at 13.
       b[13] |= 0x04;
       fix_block_header_crc(b, 12);
     },
     XZ_OPTIONS_ERROR},
    {"three filters", "c-base.xz",
     [](bytes &b) {
       // The field stores the count minus one, so 2 means three filters.
       b[13] = (b[13] & ~3) | 2;
       fix_block_header_crc(b, 12);
     },
     XZ_OPTIONS_ERROR},
    {"x86 filter", "c-x86.xz", nullptr, XZ_OPTIONS_ERROR},
    {"delta filter", "c-delta.xz", nullptr, XZ_OPTIONS_ERROR},
    {"ARM filter with start offset", "c-arm-offset.xz", nullptr, XZ_OPTIONS_ERROR},
    {"ARM filter last", "c-base.xz",
     [](bytes &b) {
       // Only the two filter ids trade places; the property sizes at 15 and 17 stay.
       b[14] = 0x21;
       b[16] = 0x07;
       fix_block_header_crc(b, 12);
     },
     XZ_OPTIONS_ERROR},
    {"unknown filter id", "c-none.xz",
     [](bytes &b) {
       b[14] = 0x01;
       fix_block_header_crc(b, 12);
     },
     XZ_OPTIONS_ERROR},
    {"LZMA2 property size 2", "c-none.xz",
     [](bytes &b) {
       // LZMA2 is the first filter in this file, so its property size is at 15; in c-base.xz that
       // byte belongs to the ARM filter.
       b[15] = 2;
       fix_block_header_crc(b, 12);
     },
     XZ_OPTIONS_ERROR},
    {"dictionary byte 40", "c-base.xz",
     [](bytes &b) {
       // The format defines 40 as 4 GiB minus one byte, so the value is well formed but
       // unsupported, hence an options error and not a data error.
       b[dict_byte(b)] = 40;
       fix_block_header_crc(b, 12);
     },
     XZ_OPTIONS_ERROR},
    {"header padding", "c-base.xz",
     [](bytes &b) {
       // With the dictionary byte at 18, header content and CRC take 7 + 4 = 11 bytes. Header
       // sizes are multiples of 4, so at least one padding byte follows, and it must be zero.
       b[dict_byte(b) + 1] = 1;
       fix_block_header_crc(b, 12);
     },
     XZ_OPTIONS_ERROR},
    {"compressed size field", "c-sizes.xz",
     [](bytes &b) {
       // Flipping the lowest bit alters the size by one and leaves the continuation bit alone, so
       // the fields after it keep their places.
       flip(b, 14);
       fix_block_header_crc(b, 12);
     },
     XZ_DATA_ERROR},
    {"uncompressed size field", "c-sizes.xz",
     [](bytes &b) {
       b[14 + vli_length(&b[14])] ^= 1;
       fix_block_header_crc(b, 12);
     },
     XZ_DATA_ERROR},

    // Compressed data and block check.
    {"LZMA2 data", "c-base.xz", [](bytes &b) { flip(b, 200, 0x10); }, XZ_DATA_ERROR},
    {"LZMA2 data, no check", "c-none.xz", [](bytes &b) { flip(b, 200, 0x10); }, XZ_DATA_ERROR},
    {"LZMA2 control byte", "c-base.xz", [](bytes &b) { b[parse_layout(b).block_size + 12] = 0x03; },
     XZ_DATA_ERROR},
    {"block check", "c-base.xz", [](bytes &b) { flip(b, parse_layout(b).index - 1); },
     XZ_DATA_ERROR},

    // Index.
    {"index CRC", "c-base.xz", [](bytes &b) { flip(b, parse_layout(b).footer - 1); },
     XZ_DATA_ERROR},
    {"index record count", "c-base.xz",
     [](bytes &b) {
       b[parse_layout(b).index + 1] = 2;
       fix_index_crc(b);
     },
     XZ_DATA_ERROR},
    {"index uncompressed size", "c-base.xz",
     [](bytes &b) {
       b[index_uncompressed_field(b)] ^= 1;
       fix_index_crc(b);
     },
     XZ_DATA_ERROR},
    {"index unpadded size", "c-base.xz",
     [](bytes &b) {
       // A change of 4 also moves the size once it is rounded up to a multiple of 4, so the damage
       // shows in the padded size as well.
       b[parse_layout(b).index + 2] ^= 4;
       fix_index_crc(b);
     },
     XZ_DATA_ERROR},
    {"index of a multi-block stream", "c-sizes.xz",
     [](bytes &b) {
       b[index_uncompressed_field(b) + 2] ^= 1;
       fix_index_crc(b);
     },
     XZ_DATA_ERROR},

    // Stream footer.
    {"footer magic", "c-base.xz", [](bytes &b) { flip(b, b.size() - 1); }, XZ_DATA_ERROR},
    {"footer CRC", "c-base.xz", [](bytes &b) { flip(b, b.size() - 12); }, XZ_DATA_ERROR},
    {"backward size", "c-base.xz",
     [](bytes &b) {
       // The footer stores the index size divided by 4, minus one, so this claims an index four
       // bytes longer than the real one.
       b[b.size() - 8] += 1;
       fix_footer_crc(b);
     },
     XZ_DATA_ERROR},
    {"footer flags differ", "c-base.xz",
     [](bytes &b) {
       // Type 0, no check, is valid by itself; the fault is that it disagrees with the stream
       // header.
       b[b.size() - 3] = 0;
       fix_footer_crc(b);
     },
     XZ_DATA_ERROR},
};

class Corruption : public ::testing::TestWithParam<corruption> {};

TEST_P(Corruption, GivesItsResultCode) {
  const corruption &c = GetParam();
  bytes in = data_file(c.file);
  // A file this short fails here, before an offset such as b.size() - 12 could wrap below zero.
  ASSERT_GT(in.size(), 64u);
  if (c.edit)
    c.edit(in);
  EXPECT_EQ(decode(in, kOut).ret, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Table, Corruption, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<corruption> &i) {
                           // Test names may hold only letters, digits and underscores, and must be
                           // unique. Case names must therefore still differ once their punctuation
                           // is replaced.
                           std::string n = i.param.name;
                           for (char &c : n)
                             if (!isalnum((unsigned char)c))
                               c = '_';
                           return n;
                         });

// Cut at every structural boundary of a stream: the input ended early.
TEST(Truncation, AtEveryBoundaryIsBufError) {
  const bytes full = data_file("c-sizes.xz");  // several blocks, sizes in their headers
  layout l = parse_layout(full);
  // The first cuts fall around the magic (6 bytes) and the stream header (12). An LZMA2 chunk
  // header with properties takes 6 bytes, hence the cut 6 past the block header; footer - 4 is
  // where the index CRC starts, and footer + 6 is inside the backward size.
  std::vector<size_t> cuts = {0,
                              1,
                              5,
                              6,
                              11,
                              12,
                              13,
                              l.block + l.block_size - 1,
                              l.block + l.block_size,
                              l.block + l.block_size + 1,
                              l.block + l.block_size + 6,
                              l.block + l.block_size + 100,
                              l.index - 5,
                              l.index - 4,
                              l.index - 1,
                              l.index,
                              l.index + 1,
                              l.footer - 4,
                              l.footer - 1,
                              l.footer,
                              l.footer + 6,
                              full.size() - 1};
  for (size_t cut : cuts) {
    bytes in(full.begin(), full.begin() + cut);
    EXPECT_EQ(decode(in, kOut).ret, XZ_BUF_ERROR) << "cut at " << cut;
  }
}

// Every prefix of a small stream, so that no cut inside any field goes unseen.
TEST(Truncation, EveryPrefixOfASmallStream) {
  const bytes full = data_file("one-byte.image.xz");
  // The full length is left out, since only proper prefixes are incomplete.
  for (size_t cut = 0; cut < full.size(); cut++) {
    bytes in(full.begin(), full.begin() + cut);
    EXPECT_EQ(decode(in, 16).ret, XZ_BUF_ERROR) << "cut at " << cut;
  }
}

// CRC-32 catches every single-bit error, so no flipped bit anywhere in a stream may pass.
TEST(BitFlips, EverySingleBitIsCaught) {
  const bytes full = data_file("c-tiny.xz");
  ASSERT_GT(full.size(), 100u);
  for (size_t i = 0; i < full.size(); i++)
    for (int bit = 0; bit < 8; bit++) {
      // A fresh copy each time keeps exactly one bit wrong.
      bytes in = full;
      in[i] ^= (uint8_t)(1 << bit);
      // The code depends on the field that was hit, for example XZ_FORMAT_ERROR in the magic and
      // XZ_DATA_ERROR in the header CRC, so only success is ruled out.
      EXPECT_NE(decode(in, 2048).ret, XZ_STREAM_END) << "bit " << bit << " of byte " << i;
    }
}

// Two streams back to back: the first is decoded, and the decoder stops at its footer.
TEST(Streams, StopsAfterTheFirstStream) {
  bytes one = data_file("c-base.xz"), raw = data_file("small.raw");
  bytes two = one;
  two.insert(two.end(), one.begin(), one.end());
  // The output has room for both 20 KiB results, so a full buffer cannot be what stops the
  // decoder.
  decoded d = decode(two, kOut);
  EXPECT_EQ(d.ret, XZ_STREAM_END);
  // The input position is left at the start of the second stream.
  EXPECT_EQ(d.in_pos, one.size());
  EXPECT_TRUE(d.out == raw);
}

TEST(Streams, StreamPaddingAfterTheFooterIsNotRead) {
  bytes in = data_file("c-none.xz"), raw = data_file("small.raw");
  // Saved before the insertion, which makes in longer.
  const size_t size = in.size();
  // Four zero bytes are valid stream padding but 0xFF is not, so a decoder that read on would meet
  // a bad byte.
  in.insert(in.end(), {0, 0, 0, 0, 0xFF});
  decoded d = decode(in, kOut);
  EXPECT_EQ(d.ret, XZ_STREAM_END);
  EXPECT_EQ(d.in_pos, size);
  EXPECT_TRUE(d.out == raw);
}

}  // namespace
