// Hand-made streams for the decoder tests: a small LZMA encoder that writes exactly the
// symbols it is given (also invalid ones, such as distances past the written data), LZMA2
// chunk framing, and the .xz container around it.
#ifndef VOREL_TESTS_XZ_LZMA_WRITER_H
#define VOREL_TESTS_XZ_LZMA_WRITER_H

#include <stddef.h>
#include <stdint.h>

#include <vector>

namespace xz_test {

using bytes = std::vector<uint8_t>;

// One LZMA symbol. dist counts from 0 (the byte just written), as rep0 does.
struct lzma_op {
  enum kind { LIT, MATCH, REP0, SHORT_REP, END_MARKER } kind;
  uint32_t value;  // LIT: the byte; MATCH: dist
  uint32_t len;    // MATCH, REP0: 2..273
};
inline lzma_op lit(uint8_t c) { return {lzma_op::LIT, c, 0}; }
inline lzma_op match(uint32_t dist, uint32_t len) { return {lzma_op::MATCH, dist, len}; }
inline lzma_op rep0(uint32_t len) { return {lzma_op::REP0, 0, len}; }
inline lzma_op short_rep() { return {lzma_op::SHORT_REP, 0, 1}; }
inline lzma_op end_marker() { return {lzma_op::END_MARKER, 0xFFFFFFFF, 2}; }

// Encodes ops as one LZMA chunk (lc 3, lp 0, pb 2) with fresh state, behind `history`
// (what the dictionary already holds). `decoded` gets the bytes they stand for (where a
// distance is invalid, zeros).
bytes lzma_encode(const std::vector<lzma_op> &ops, bytes *decoded, const bytes &history = {});

// LZMA2 chunks.
// An LZMA chunk with dictionary reset, new properties (lc 3, lp 0, pb 2) and state reset;
// usize 0 means the size of `decoded`.
bytes lzma2_lzma_chunk(const bytes &compressed, size_t usize, uint8_t control = 0xE0,
                       uint8_t props = 0x5D);
bytes lzma2_stored_chunk(const bytes &data, bool dict_reset);

struct xz_block {
  bytes lzma2;       // the block's LZMA2 data, end marker included
  bytes decoded;     // for the check and the index
  uint8_t dict = 0;  // dictionary-size byte
};
// A whole stream; check 0 (none) or 1 (CRC-32).
bytes xz_stream(const std::vector<xz_block> &blocks, uint8_t check = 1);

}  // namespace xz_test

#endif
