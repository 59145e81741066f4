/*
 * Loads test data, runs the decoder in a guarded buffer and patches .xz streams for the tests. The
 * CRC and little-endian helpers underlie the fix functions, which find their fields through fixed
 * offsets or the sizes stored in the stream. A test therefore edits bytes first and then repairs
 * the CRC over them, so that the decoder gets past the CRC to the edited field.
 */
#include "tests/lib/xz/xz_test_util.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>

namespace xz_test {

bytes data_file(const std::string &name) {
  std::ifstream f(std::string(XZ_TEST_DATA) + "/" + name, std::ios::binary | std::ios::ate);
  EXPECT_TRUE(f.good()) << "cannot read test data " << name;
  // The file was opened at its end, so the position is its size.
  bytes b((size_t)f.tellg());
  f.seekg(0);
  f.read(reinterpret_cast<char *>(b.data()), (std::streamsize)b.size());
  return b;
}

std::vector<std::pair<std::string, std::string>> data_cases() {
  std::vector<std::pair<std::string, std::string>> cases;
  std::ifstream f(std::string(XZ_TEST_DATA) + "/cases.txt");
  std::string xz, raw;
  while (f >> xz >> raw)
    cases.emplace_back(xz, raw);
  return cases;
}

decoded decode(const bytes &in, size_t out_size, size_t limit) {
  xz_crc32_init();
  decoded d;
  // Guard bytes behind the buffer show a write past out_size on every flavor.
  constexpr size_t kGuard = 64;
  uint8_t *out = new uint8_t[out_size + kGuard];
  for (size_t i = 0; i < kGuard; i++)
    out[out_size + i] = 0xA5;
  xz_dec *s = xz_dec_init(XZ_SINGLE, 0);
  EXPECT_NE(s, nullptr);
  // A limit above out_size tells the decoder of more room than there is, up to the guard bytes and
  // beyond.
  xz_buf b = {in.data(), 0, in.size(), out, 0, limit ? limit : out_size};
  d.ret = xz_dec_run(s, &b);
  xz_dec_end(s);
  d.in_pos = b.in_pos;
  d.out_pos = b.out_pos;
  // Clamped, so that a position past the buffer can't make the copy read beyond it; d.out_pos
  // still shows the raw value.
  d.out.assign(out, out + (b.out_pos <= out_size ? b.out_pos : out_size));
  for (size_t i = 0; i < kGuard; i++)
    EXPECT_EQ(out[out_size + i], 0xA5) << "written past the output buffer at " << out_size + i;
  delete[] out;
  return d;
}

uint32_t ref_crc32(const uint8_t *p, size_t n) {
  uint32_t c = 0xFFFFFFFF;
  for (size_t i = 0; i < n; i++) {
    c ^= p[i];
    // The subtraction gives all ones when the low bit is set and 0 otherwise, so the polynomial is
    // applied without a branch.
    for (int k = 0; k < 8; k++)
      c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
  }
  return ~c;
}

void put_le32(uint8_t *p, uint32_t v) {
  for (int i = 0; i < 4; i++)
    p[i] = (uint8_t)(v >> (8 * i));
}

uint32_t get_le32(const uint8_t *p) {
  return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

size_t vli_length(const uint8_t *p) {
  size_t n = 1;
  while (*p++ & 0x80)
    n++;
  return n;
}

layout parse_layout(const bytes &xz) {
  layout l;
  l.block = 12;
  l.block_size = ((size_t)xz[12] + 1) * 4;
  l.footer = xz.size() - 12;
  // The footer stores the index size in words minus one: a stored 1 puts the index 8 bytes before
  // the footer.
  l.index = l.footer - ((size_t)get_le32(&xz[l.footer + 4]) + 1) * 4;
  return l;
}

void fix_header_crc(bytes &xz) { put_le32(&xz[8], ref_crc32(&xz[6], 2)); }

void fix_block_header_crc(bytes &xz, size_t off) {
  size_t size = ((size_t)xz[off] + 1) * 4;
  put_le32(&xz[off + size - 4], ref_crc32(&xz[off], size - 4));
}

// The index is located through the footer, so the size stored there must still be right.
void fix_index_crc(bytes &xz) {
  layout l = parse_layout(xz);
  put_le32(&xz[l.footer - 4], ref_crc32(&xz[l.index], l.footer - 4 - l.index));
}

void fix_footer_crc(bytes &xz) {
  size_t f = xz.size() - 12;
  put_le32(&xz[f], ref_crc32(&xz[f + 4], 6));
}

}  // namespace xz_test
