/*
 * Turns a list of LZMA symbols into a range-coded chunk and wraps chunks in LZMA2 and .xz framing,
 * so that a test controls each byte. The symbol encoder picks a probability from its adaptive
 * tables and passes it to the range coder with each bit, and both change with every bit, so the
 * order of calls is the format itself. It also keeps the decoded output, because later contexts
 * and copies depend on it. The container writer then adds sizes, padding and CRCs from what its
 * caller supplies, without checking that data and decoded bytes match.
 */
#include "tests/lib/xz/lzma_writer.h"

#include "tests/lib/xz/xz_test_util.h"

namespace xz_test {
namespace {

// low holds up to 33 bits, bit 32 being a carry not yet passed on. cache is the last byte held
// back and cache_size counts it plus the 0xFF bytes behind it, since a carry can still change them
// all. Starting with cache 0 and cache_size 1 makes the first output byte 0, which LZMA decoders
// expect.
struct range_encoder {
  uint64_t low = 0;
  uint32_t range = 0xFFFFFFFF;
  uint8_t cache = 0;
  uint64_t cache_size = 1;
  bytes out;

  void shift_low() {
    // A top byte of 0xFF without a carry can't be written yet, so it is only counted. Otherwise
    // the held bytes go out: with a carry, cache 0x12 and one pending 0xFF become 0x13 0x00.
    if ((uint32_t)low < 0xFF000000u || (low >> 32) != 0) {
      uint8_t carry = (uint8_t)(low >> 32);
      uint8_t b = cache;
      do {
        out.push_back((uint8_t)(b + carry));
        b = 0xFF;
      } while (--cache_size != 0);
      cache = (uint8_t)(low >> 24);
    }
    cache_size++;
    low = (low & 0x00FFFFFF) << 8;
  }
  void normalize() {
    while (range < (1u << 24)) {
      range <<= 8;
      shift_low();
    }
  }
  // p is the chance of a 0 bit in 2048ths. It moves by 1/32 of the remaining way, from 1024 to
  // 1056 after a 0 or to 992 after a 1, and stays within 31..2017, so neither part of the range
  // becomes empty.
  void bit(uint16_t &p, uint32_t b) {
    uint32_t bound = (range >> 11) * p;
    if (!b) {
      range = bound;
      p = (uint16_t)(p + ((2048 - p) >> 5));
    } else {
      low += bound;
      range -= bound;
      p = (uint16_t)(p - (p >> 5));
    }
    normalize();
  }
  void direct(uint32_t v, int n) {
    while (n--) {
      range >>= 1;
      if ((v >> n) & 1)
        low += range;
      normalize();
    }
  }
  // Highest bit first. m begins with a leading 1, so each prefix has its own probability and
  // probs[0] stays unused.
  void tree(uint16_t *probs, int n, uint32_t v) {
    uint32_t m = 1;
    while (n--) {
      uint32_t b = (v >> n) & 1;
      bit(probs[m], b);
      m = (m << 1) | b;
    }
  }
  void reverse_tree(uint16_t *probs, int n, uint32_t v) {
    uint32_t m = 1;
    for (int i = 0; i < n; i++) {
      uint32_t b = (v >> i) & 1;
      bit(probs[m], b);
      m = (m << 1) | b;
    }
  }
  void flush() {
    for (int i = 0; i < 5; i++)
      shift_low();
  }
};

struct len_model {
  uint16_t choice = 1024, choice2 = 1024;
  uint16_t low[16][8], mid[16][8], high[256];
  len_model() {
    for (auto &a : low)
      for (auto &p : a)
        p = 1024;
    for (auto &a : mid)
      for (auto &p : a)
        p = 1024;
    for (auto &p : high)
      p = 1024;
  }
  // len must be 2..273. For example, 10 becomes 8, which is sent as choice 1, choice2 0 and then 0
  // in the mid tree; 273 becomes 255, the last value of the high tree.
  void encode(range_encoder &rc, uint32_t len, uint32_t ps) {
    len -= 2;
    if (len < 8) {
      rc.bit(choice, 0);
      rc.tree(low[ps], 3, len);
    } else if (len < 16) {
      rc.bit(choice, 1);
      rc.bit(choice2, 0);
      rc.tree(mid[ps], 3, len - 8);
    } else {
      rc.bit(choice, 1);
      rc.bit(choice2, 1);
      rc.tree(high, 8, len - 16);
    }
  }
};

template <size_t N>
void fill(uint16_t (&a)[N]) {
  for (auto &p : a)
    p = 1024;
}

struct model {
  uint16_t is_match[12][16], is_rep[12], is_rep0[12], is_rep1[12], is_rep2[12];
  uint16_t is_rep0_long[12][16], dist_slot[4][64], dist_special[114], dist_align[16];
  uint16_t literal[8][0x300];
  len_model match_len, rep_len;
  model() {
    for (auto &a : is_match)
      fill(a);
    for (auto &a : is_rep0_long)
      fill(a);
    for (auto &a : dist_slot)
      fill(a);
    for (auto &a : literal)
      fill(a);
    fill(is_rep);
    fill(is_rep0);
    fill(is_rep1);
    fill(is_rep2);
    fill(dist_special);
    fill(dist_align);
  }
};

// The slot is twice the position of the top bit plus the bit below it: 6 (binary 110) gives 2 * 2
// + 1 = 5. Values under 4 are returned as they are, because they may have no second bit, and for 0
// the loop would find no top bit.
uint32_t slot_of(uint32_t dist) {
  if (dist < 4)
    return dist;
  int top = 31;
  while (!(dist >> top))
    top--;
  return (uint32_t)(top * 2) + ((dist >> (top - 1)) & 1);
}

}  // namespace

bytes lzma_encode(const std::vector<lzma_op> &ops, bytes *decoded, const bytes &history) {
  range_encoder rc;
  model m;
  bytes out = history;
  uint32_t state = 0, reps[4] = {0, 0, 0, 0};
  auto byte_at = [&](uint32_t dist) -> uint8_t {
    return dist < out.size() ? out[out.size() - 1 - dist] : 0;
  };
  for (const lzma_op &op : ops) {
    // The history counts towards the position, so the contexts continue from the bytes already in
    // the dictionary.
    const uint32_t ps = out.size() & 3;
    if (op.kind == lzma_op::LIT) {
      rc.bit(m.is_match[state][ps], 0);
      uint8_t prev = out.empty() ? 0 : out.back();
      uint16_t *probs = m.literal[prev >> 5];
      uint32_t sym = 1, c = op.value;
      if (state < 7) {
        rc.tree(probs, 8, c);
      } else {
        // After a match or rep, the byte at rep0 helps to predict the literal. Its bits choose
        // between two extra tables until the first bit that differs; from then on the plain table
        // is used.
        uint32_t match_byte = byte_at(reps[0]);
        bool same = true;
        for (int i = 7; i >= 0; i--) {
          uint32_t b = (c >> i) & 1, mb = (match_byte >> i) & 1;
          uint16_t &p = same ? probs[0x100 + (mb << 8) + sym] : probs[sym];
          rc.bit(p, b);
          sym = (sym << 1) | b;
          same = same && b == mb;
        }
      }
      out.push_back((uint8_t)c);
      state = state < 4 ? 0 : state < 10 ? state - 3 : state - 6;
      continue;
    }
    rc.bit(m.is_match[state][ps], 1);
    uint32_t len = op.len;
    if (op.kind == lzma_op::MATCH || op.kind == lzma_op::END_MARKER) {
      rc.bit(m.is_rep[state], 0);
      m.match_len.encode(rc, len, ps);
      uint32_t dist = op.value;
      // The end marker's distance has slot 63, so its 26 direct bits and 4 align bits are all
      // ones.
      uint32_t slot = dist == 0xFFFFFFFF ? 63 : slot_of(dist);
      rc.tree(m.dist_slot[len - 2 < 3 ? len - 2 : 3], 6, slot);
      if (slot >= 4) {
        uint32_t direct = (slot >> 1) - 1;
        uint32_t base = (2 | (slot & 1)) << direct;
        uint32_t rest = dist - base;
        if (slot < 14) {
          // The tree index begins at 1, which the -1 makes up for: slot 4 starts at entry 0 and
          // slot 13 (base 96) ends at entry 113, the last one.
          rc.reverse_tree(m.dist_special + base - slot - 1, (int)direct, rest);
        } else {
          rc.direct(rest >> 4, (int)direct - 4);
          rc.reverse_tree(m.dist_align, 4, rest & 15);
        }
      }
      reps[3] = reps[2];
      reps[2] = reps[1];
      reps[1] = reps[0];
      reps[0] = dist;
      state = state < 7 ? 7 : 10;
    } else {
      rc.bit(m.is_rep[state], 1);
      rc.bit(m.is_rep0[state], 0);
      if (op.kind == lzma_op::SHORT_REP) {
        rc.bit(m.is_rep0_long[state][ps], 0);
        state = state < 7 ? 9 : 11;
        // The copy loop below uses len, so one byte is copied whatever op.len says.
        len = 1;
      } else {
        rc.bit(m.is_rep0_long[state][ps], 1);
        m.rep_len.encode(rc, len, ps);
        state = state < 7 ? 8 : 11;
      }
    }
    // Nothing is copied for the marker, and symbols after it are ignored.
    if (op.kind == lzma_op::END_MARKER)
      break;
    // Byte by byte, because a copy may overlap its own output: distance 0 with length 5 repeats
    // the last byte five times.
    for (uint32_t i = 0; i < len; i++)
      out.push_back(byte_at(reps[0]));
  }
  decoded->assign(out.begin() + history.size(), out.end());
  // Five shifts push out the held byte and all four bytes of low.
  rc.flush();
  return rc.out;
}

// Both sizes are stored minus one, so neither may be 0. Bits 16 to 20 of the unpacked size share
// the control byte: usize 5002 gives 5001 = 0x1389, which leaves control as it is and writes 0x13
// 0x89. Sizes over 2 MiB would spill into the control flags.
bytes lzma2_lzma_chunk(const bytes &compressed, size_t usize, uint8_t control, uint8_t props) {
  size_t u = usize - 1, c = compressed.size() - 1;
  bytes b = {(uint8_t)(control | (u >> 16)), (uint8_t)(u >> 8), (uint8_t)u, (uint8_t)(c >> 8),
             (uint8_t)c};
  if (control >= 0xC0)
    b.push_back(props);
  b.insert(b.end(), compressed.begin(), compressed.end());
  return b;
}

// Holds 1 to 65536 bytes, since the length field is 16 bits and stores the size minus one.
bytes lzma2_stored_chunk(const bytes &data, bool dict_reset) {
  size_t n = data.size() - 1;
  bytes b = {(uint8_t)(dict_reset ? 1 : 2), (uint8_t)(n >> 8), (uint8_t)n};
  b.insert(b.end(), data.begin(), data.end());
  return b;
}

namespace {
// Seven bits per byte, low bits first, with the top bit set on all but the last byte: 300 becomes
// 0xAC 0x02.
void put_vli(bytes &b, uint64_t v) {
  while (v >= 0x80) {
    b.push_back((uint8_t)(v | 0x80));
    v >>= 7;
  }
  b.push_back((uint8_t)v);
}
void put_crc(bytes &b, size_t from) {
  uint8_t c[4];
  put_le32(c, ref_crc32(&b[from], b.size() - from));
  b.insert(b.end(), c, c + 4);
}
}  // namespace

bytes xz_stream(const std::vector<xz_block> &blocks, uint8_t check) {
  bytes s = {0xFD, '7', 'z', 'X', 'Z', 0, 0, check};
  put_crc(s, 6);
  const size_t check_size = check ? 4 : 0;
  std::vector<std::pair<uint64_t, uint64_t>> records;
  for (const xz_block &blk : blocks) {
    size_t start = s.size();
    bytes h = {0, 0x00, 0x21, 0x01, blk.dict};
    while ((h.size() + 4) & 3)
      h.push_back(0);
    // The size byte counts words minus one, CRC included: 5 bytes plus 3 of padding plus 4 of CRC
    // make 12, stored as 2. It must be set before the CRC is taken.
    h[0] = (uint8_t)((h.size() + 4) / 4 - 1);
    s.insert(s.end(), h.begin(), h.end());
    put_crc(s, start);
    size_t hsize = s.size() - start;
    s.insert(s.end(), blk.lzma2.begin(), blk.lzma2.end());
    while ((s.size() - start) & 3)
      s.push_back(0);
    if (check) {
      uint8_t c[4];
      put_le32(c, ref_crc32(blk.decoded.data(), blk.decoded.size()));
      s.insert(s.end(), c, c + 4);
    }
    // The index wants the block size without its padding, though with header and check.
    records.emplace_back(hsize + blk.lzma2.size() + check_size, blk.decoded.size());
  }
  size_t index = s.size();
  s.push_back(0);
  put_vli(s, records.size());
  for (auto &r : records) {
    put_vli(s, r.first);
    put_vli(s, r.second);
  }
  while ((s.size() - index) & 3)
    s.push_back(0);
  put_crc(s, index);
  size_t index_size = s.size() - index;
  bytes f(4);
  uint8_t bw[4];
  // Stored in words minus one, CRC included, so that a reader can find the index from the end of
  // the stream.
  put_le32(bw, (uint32_t)(index_size / 4 - 1));
  f.insert(f.end(), bw, bw + 4);
  f.push_back(0);
  f.push_back(check);
  // Covers the index size and the two flag bytes, but neither itself nor the closing magic.
  put_le32(&f[0], ref_crc32(&f[4], 6));
  f.push_back('Y');
  f.push_back('Z');
  s.insert(s.end(), f.begin(), f.end());
  return s;
}

}  // namespace xz_test
