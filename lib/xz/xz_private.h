// Internal interfaces between the parts of the XZ decoder.
#ifndef VOREL_XZ_PRIVATE_H
#define VOREL_XZ_PRIVATE_H

#include "byte_order.h"
#include "lib/xz/xz.h"

namespace xz {

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "words are read little-endian");

// A 32-bit word that may alias any other object (for whole-word reads of byte buffers).
typedef uint32_t __attribute__((may_alias)) alias_u32;

// The CRC-32 table for the second to fourth byte of a word: entry i of slice k is the
// register after i and then k + 1 zero bytes. With crc32_lut (the first byte's) they take
// a whole word a step.
struct crc32_slices {
  uint32_t t[3][256];
};

// Fills the slices from crc32_lut.
void crc32_slices_init(crc32_slices *s);

// The CRC register (not inverted) after the 4 bytes of the little-endian word w.
inline uint32_t crc32_word(const crc32_slices *s, uint32_t reg, uint32_t w) {
  reg ^= w;
  return s->t[2][reg & 0xFF] ^ s->t[1][(reg >> 8) & 0xFF] ^ s->t[0][(reg >> 16) & 0xFF] ^
         crc32_lut[reg >> 24];
}

// The CRC register after n bytes at p, one at a time.
inline uint32_t crc32_bytes(const uint8_t *p, size_t n, uint32_t reg) {
  for (; n; n--)
    reg = crc32_lut[(reg ^ *p++) & 0xFF] ^ (reg >> 8);
  return reg;
}

// The CRC register after n more zero bytes: reg * x^(8n) mod P (host builds). The register
// after a run A then B is crc32_shift(register after A, length of B) ^ register over B from 0.
uint32_t crc32_shift(uint32_t reg, size_t n);

// CRC-32 of n bytes at p, continuing from crc (0 to start): with crc32_lut alone when s is
// null, else a word a step.
uint32_t crc32(const uint8_t *p, size_t n, uint32_t crc, const crc32_slices *s = nullptr);

// Undoes the ARM branch converter over one block's output in place; offsets count from buf.
void bcj_arm_decode(uint8_t *buf, size_t size);

// The same for a 4-byte aligned buf, in one pass with the CRC-32 of the result, which it
// returns.
uint32_t bcj_arm_decode_crc32(uint8_t *buf, size_t size, const crc32_slices *s);
// Its word loop over the first `words` words of buf; returns the CRC register.
uint32_t bcj_arm_crc32_words(uint8_t *buf, size_t words, const crc32_slices *s);

// LZMA probabilities: 11-bit fixed point, all start at one half.
typedef uint16_t prob;

// The LZMA state: the kinds of the last symbols, oldest first (a literal, a match, a long
// or a short rep; "nonlit" is a match or rep before the last one). Probabilities are chosen
// by it; the states below kStateLitMatch follow a literal.
enum : uint32_t {
  kStateLitLit,
  kStateMatchLitLit,
  kStateRepLitLit,
  kStateShortRepLitLit,
  kStateMatchLit,
  kStateRepLit,
  kStateShortRepLit,
  kStateLitMatch,
  kStateLitLongRep,
  kStateLitShortRep,
  kStateNonlitMatch,
  kStateNonlitRep,
  kStates
};

// pos_state: up to 4 low bits of the position (pb <= 4).
constexpr uint32_t kPosStateBits = 4;

struct lzma_len_probs {
  prob choice, choice2;
  prob low[16 << 3];  // pos_state, 3 bits: lengths 2..9
  prob mid[16 << 3];  // pos_state, 3 bits: lengths 10..17
  prob high[256];     // 8 bits: lengths 18..273
};

struct lzma_probs {
  prob is_match[kStates << kPosStateBits];  // state, pos_state
  prob is_rep[kStates];
  prob is_rep0[kStates];
  prob is_rep1[kStates];
  prob is_rep2[kStates];
  prob is_rep0_long[kStates << kPosStateBits];  // state, pos_state
  prob dist_slot[4][64];                        // length state, 6-bit slot tree
  prob dist_special[114];                       // reverse trees of slots 4..13
  prob dist_align[16];                          // low 4 bits of large distances
  lzma_len_probs match_len;
  lzma_len_probs rep_len;
  prob literal[0x300 << 4];  // 0x300 per literal coder; lc + lp <= 4
};

// LZMA2 decoder state that lives across chunks of one block.
struct lzma2_dec {
  uint32_t state;                   // kStateLitLit..kStateNonlitRep
  uint32_t rep0, rep1, rep2, rep3;  // recent distances, minus one
  uint32_t lc, lp_mask, pb_mask;
  uint32_t dict_size;  // from the block's filter properties
  size_t dict_start;   // output offset of the last dictionary reset
  bool need_dict_reset;
  bool need_props;
  lzma_probs probs;
};

// Prepares for a new block whose LZMA2 dictionary size is dict_size.
void lzma2_start(lzma2_dec *s, uint32_t dict_size);

// Decodes one block's LZMA2 data, from in[*in_pos] up to its end marker, appending to
// out[*out_pos]. XZ_STREAM_END when the end marker was read.
xz_ret lzma2_decode(lzma2_dec *s, const uint8_t *in, size_t *in_pos, size_t in_size, uint8_t *out,
                    size_t *out_pos, size_t out_size);

}  // namespace xz

#endif
