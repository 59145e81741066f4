// Helpers for the decoder tests: test data files, running the decoder, and editing .xz
// streams (with their CRCs recomputed) to build corrupt ones.
#ifndef VOREL_TESTS_XZ_TEST_UTIL_H
#define VOREL_TESTS_XZ_TEST_UTIL_H

#include <stdint.h>

#include <string>
#include <utility>
#include <vector>

#include "lib/xz/xz.h"

namespace xz_test {

using bytes = std::vector<uint8_t>;

// A file from the generated test data directory; fails the test when it cannot be read.
bytes data_file(const std::string &name);
// The "<xz file> <raw file>" pairs of cases.txt.
std::vector<std::pair<std::string, std::string>> data_cases();

struct decoded {
  xz_ret ret;
  size_t in_pos, out_pos;
  bytes out;  // out_pos bytes
};
// Runs a fresh decoder over `in` with an output buffer of exactly out_size bytes (the
// limit passed may be larger: limit 0 means out_size).
decoded decode(const bytes &in, size_t out_size, size_t limit = 0);

// Bit-by-bit CRC-32, independent of the decoder's table.
uint32_t ref_crc32(const uint8_t *p, size_t n);
void put_le32(uint8_t *p, uint32_t v);
uint32_t get_le32(const uint8_t *p);
// Length of the variable-length integer at p.
size_t vli_length(const uint8_t *p);

// Offsets in a one-stream .xz file.
struct layout {
  size_t block;       // first block header
  size_t block_size;  // its size in bytes
  size_t index;       // index indicator
  size_t footer;      // stream footer
};
layout parse_layout(const bytes &xz);
// Recompute the CRC of the stream header, the block header at off, the index, the footer.
void fix_header_crc(bytes &xz);
void fix_block_header_crc(bytes &xz, size_t off);
void fix_index_crc(bytes &xz);
void fix_footer_crc(bytes &xz);

}  // namespace xz_test

#endif
