// LZMA2 chunk parsing and the LZMA decoder. In single-call mode every chunk is present in
// the input as a whole and the output written so far is the dictionary, so one chunk is
// decoded in one go with the range decoder and the state held in locals.
#include "lib/xz/xz_private.h"

namespace xz {
namespace {

constexpr uint32_t kTop = 1u << 24;
constexpr uint32_t kProbInit = 1024;
constexpr uint32_t kLiteralStates = kStateLitMatch;  // states below this one follow a literal

// The LZMA2 control byte that starts each chunk.
constexpr uint32_t kChunkEnd = 0x00;
constexpr uint32_t kChunkCopyReset = 0x01;       // uncompressed, dictionary reset
constexpr uint32_t kChunkCopy = 0x02;            // uncompressed
constexpr uint32_t kChunkLzma = 0x80;            // LZMA; bits 4..0 are size bits 20..16
constexpr uint32_t kChunkLzmaStateReset = 0xA0;  // and a state reset
constexpr uint32_t kChunkLzmaNewProps = 0xC0;    // and new lc/lp/pb (a state reset too)
constexpr uint32_t kChunkLzmaDictReset = 0xE0;   // and a dictionary reset (new props too)

// The state after each kind of symbol. After a literal, 0..3 become kStateLitLit, 4..9
// become 1..6 and 10, 11 become 4, 5: the history moves one symbol on.
constexpr uint32_t state_after_literal(uint32_t s) {
  return s < kStateMatchLit ? kStateLitLit
                            : (s < kStateNonlitMatch ? s - (kStateMatchLit - kStateMatchLitLit)
                                                     : s - (kStateNonlitMatch - kStateMatchLit));
}
constexpr uint32_t state_after_match(uint32_t s) {
  return s < kLiteralStates ? kStateLitMatch : kStateNonlitMatch;
}
constexpr uint32_t state_after_long_rep(uint32_t s) {
  return s < kLiteralStates ? kStateLitLongRep : kStateNonlitRep;
}
constexpr uint32_t state_after_short_rep(uint32_t s) {
  return s < kLiteralStates ? kStateLitShortRep : kStateNonlitRep;
}

void init_probs(prob *p, size_t n) {
  for (size_t i = 0; i < n; i++)
    p[i] = kProbInit;
}

void reset_state(lzma2_dec *s) {
  s->state = kStateLitLit;
  s->rep0 = s->rep1 = s->rep2 = s->rep3 = 0;
  // Only the literal coders that lc and lp select are ever used.
  size_t literal_coders = (size_t)(s->lp_mask + 1) << s->lc;
  size_t n =
      (sizeof(lzma_probs) - sizeof(s->probs.literal)) / sizeof(prob) + 0x300 * literal_coders;
  init_probs(reinterpret_cast<prob *>(&s->probs), n);
}

// lc/lp/pb byte of an LZMA2 chunk: (pb * 5 + lp) * 9 + lc, with lc + lp <= 4.
bool set_props(lzma2_dec *s, uint32_t b) {
  if (b >= 9 * 5 * 5)
    return false;
  uint32_t pb = 0, lp = 0;
  while (b >= 9 * 5) {
    b -= 9 * 5;
    pb++;
  }
  while (b >= 9) {
    b -= 9;
    lp++;
  }
  if (b + lp > 4)
    return false;
  s->lc = b;
  s->lp_mask = (1u << lp) - 1;
  s->pb_mask = (1u << pb) - 1;
  return true;
}

// Range decoder, on locals `range`, `code`, `in` and `in_end` of the caller. Normalising
// after every bit keeps the byte count exact: a chunk's compressed size is what it reads.
#define RC_NORMALIZE()            \
  do {                            \
    if (range < kTop) {           \
      if (in == in_end)           \
        goto corrupt;             \
      range <<= 8;                \
      code = (code << 8) | *in++; \
    }                             \
  } while (0)

// Decodes one bit with probability *(pp) into `bit` (0 or 1).
#define RC_BIT(pp, bit)                        \
  do {                                         \
    prob *p_ = (pp);                           \
    uint32_t pr_ = *p_;                        \
    uint32_t bound_ = (range >> 11) * pr_;     \
    if (code < bound_) {                       \
      range = bound_;                          \
      *p_ = (prob)(pr_ + ((2048 - pr_) >> 5)); \
      bit = 0;                                 \
    } else {                                   \
      range -= bound_;                         \
      code -= bound_;                          \
      *p_ = (prob)(pr_ - (pr_ >> 5));          \
      bit = 1;                                 \
    }                                          \
    RC_NORMALIZE();                            \
  } while (0)

// The same without a branch on the bit (literal and tree bits are the least predictable
// ones); `one` gets the bit. On ARM the selects become conditional execution. Elsewhere
// compilers may turn them back into branches, so the update is arithmetic: a 0 bit moves
// the probability up by (2048 - p) >> 5, a 1 bit down by p >> 5, and both are
// p - ((p - t) >> 5) with an arithmetic shift, t = 2017 for a 0 bit and 0 for a 1 bit.
#if defined(__arm__)
#define RC_BIT_SELECT(pp, one)                                   \
  do {                                                           \
    prob *p_ = (pp);                                             \
    uint32_t pr_ = *p_;                                          \
    uint32_t bound_ = (range >> 11) * pr_;                       \
    one = code >= bound_;                                        \
    range = one ? range - bound_ : bound_;                       \
    code = one ? code - bound_ : code;                           \
    uint32_t delta_ = one ? 0u - (pr_ >> 5) : (2048 - pr_) >> 5; \
    *p_ = (prob)(pr_ + delta_);                                  \
    RC_NORMALIZE();                                              \
  } while (0)
#else
#define RC_BIT_SELECT(pp, one)                                             \
  do {                                                                     \
    prob *p_ = (pp);                                                       \
    uint32_t pr_ = *p_;                                                    \
    uint32_t bound_ = (range >> 11) * pr_;                                 \
    one = code >= bound_;                                                  \
    uint32_t mask_ = 0u - one;                                             \
    range = one ? range - bound_ : bound_;                                 \
    code -= bound_ & mask_;                                                \
    *p_ = (prob)(pr_ - (uint32_t)((int32_t)(pr_ - (2017 & ~mask_)) >> 5)); \
    RC_NORMALIZE();                                                        \
  } while (0)
#endif

// Shifts one bit with probability *(pp) into `sym` from below: sym = sym * 2 + bit. On ARM
// in A32 (GCC's code for the selects takes half as many instructions again): the update
// and the bit are conditional on the compare's carry, which adc shifts in.
#if defined(__arm__)
#define RC_BIT_SYM(pp, sym)                                                      \
  do {                                                                           \
    prob *p_ = (pp);                                                             \
    uint32_t pr_, bound_;                                                        \
    asm("ldrh   %[pr], [%[pa]]\n\t"                                              \
        "mov    %[bd], %[rg], lsr #11\n\t"                                       \
        "mul    %[bd], %[pr], %[bd]\n\t"                                         \
        "cmp    %[cd], %[bd]\n\t"                                                \
        "movlo  %[rg], %[bd]\n\t"                                                \
        "rsblo  %[bd], %[pr], #2048\n\t"                                         \
        "addlo  %[pr], %[pr], %[bd], lsr #5\n\t"                                 \
        "subhs  %[rg], %[rg], %[bd]\n\t"                                         \
        "subhs  %[cd], %[cd], %[bd]\n\t"                                         \
        "subhs  %[pr], %[pr], %[pr], lsr #5\n\t"                                 \
        "strh   %[pr], [%[pa]]\n\t"                                              \
        "adc    %[sy], %[sy], %[sy]"                                             \
        : [rg] "+&r"(range), [cd] "+&r"(code), [sy] "+&r"(sym), [pr] "=&r"(pr_), \
          [bd] "=&r"(bound_), "+m"(*p_)                                          \
        : [pa] "r"(p_)                                                           \
        : "cc");                                                                 \
    RC_NORMALIZE();                                                              \
  } while (0)
#else
#define RC_BIT_SYM(pp, sym) \
  do {                      \
    uint32_t b_;            \
    RC_BIT_SELECT(pp, b_);  \
    sym = (sym << 1) | b_;  \
  } while (0)
#endif

// Kept as written: the formatter would join each _Pragma and its loop into one line.
// clang-format off
#if defined(__arm__) || __BYTE_ORDER__ != __ORDER_LITTLE_ENDIAN__
// Walks a bit tree of n bits from its root, most significant bit first: `sym` ends as
// 1 followed by the bits.
#define RC_WALK(probs, n, sym)                            \
  do {                                                    \
    prob *t_ = (probs);                                   \
    sym = 1;                                              \
    _Pragma("GCC unroll 8")                               \
    for (uint32_t k_ = 0; k_ < (n); k_++)                 \
      RC_BIT_SYM(t_ + sym, sym);                          \
  } while (0)
#else
// The same with both children's probabilities (side by side, one little-endian 32-bit
// load) loaded while the bit is decoded, which takes the load off the chain from one bit
// to the next.
#define RC_WALK(probs, n, sym)                                            \
  do {                                                                    \
    prob *t_ = (probs);                                                   \
    uint32_t pr_ = t_[1];                                                 \
    sym = 1;                                                              \
    _Pragma("GCC unroll 8")                                               \
    for (uint32_t k_ = 0; k_ < (n); k_++) {                               \
      uint32_t bound_ = (range >> 11) * pr_;                              \
      uint32_t pair_ = 0;                                                 \
      if (k_ + 1 < (n))                                                   \
        __builtin_memcpy(&pair_, t_ + 2 * sym, 4);                        \
      uint32_t one_ = code >= bound_;                                     \
      uint32_t mask_ = 0u - one_;                                         \
      range = one_ ? range - bound_ : bound_;                             \
      code -= bound_ & mask_;                                             \
      t_[sym] = (prob)(pr_ - (uint32_t)((int32_t)(pr_ - (2017 & ~mask_)) >> 5)); \
      sym = (sym << 1) | one_;                                            \
      pr_ = (pair_ >> (one_ * 16)) & 0xFFFF;                              \
      RC_NORMALIZE();                                                     \
    }                                                                     \
  } while (0)
#endif

// Bit tree of n bits, most significant first; `sym` ends as the value.
#define RC_TREE(probs, n, sym)                            \
  do {                                                    \
    RC_WALK(probs, n, sym);                               \
    sym -= 1u << (n);                                     \
  } while (0)
// clang-format on

// Length 2..273 from one of the two length coders.
#define DECODE_LEN(lp, pos_state, len)                  \
  do {                                                  \
    uint32_t c_, v_;                                    \
    RC_BIT(&(lp)->choice, c_);                          \
    if (!c_) {                                          \
      RC_TREE((lp)->low + ((pos_state) << 3), 3, v_);   \
      len = 2 + v_;                                     \
    } else {                                            \
      RC_BIT(&(lp)->choice2, c_);                       \
      if (!c_) {                                        \
        RC_TREE((lp)->mid + ((pos_state) << 3), 3, v_); \
        len = 10 + v_;                                  \
      } else {                                          \
        RC_TREE((lp)->high, 8, v_);                     \
        len = 18 + v_;                                  \
      }                                                 \
    }                                                   \
  } while (0)

// Decodes one LZMA chunk: compressed bytes [in, in_end), output [pos, end) of out.
// On the host, inlined, its loop invariants crowd out the registers.
#if defined(__arm__)
#define HOST_NOINLINE
#else
#define HOST_NOINLINE __attribute__((noinline))
#endif
HOST_NOINLINE xz_ret lzma_chunk(lzma2_dec *s, const uint8_t *in, const uint8_t *in_end,
                                uint8_t *out, size_t pos, size_t end) {
  if (in_end - in < 5 || in[0] != 0)
    return XZ_DATA_ERROR;
  uint32_t range = 0xFFFFFFFF;
  uint32_t code = load_be32(in + 1);
  in += 5;

  lzma_probs *p = &s->probs;
  uint32_t state = s->state;
  uint32_t rep0 = s->rep0, rep1 = s->rep1, rep2 = s->rep2, rep3 = s->rep3;
  const uint32_t lc = s->lc, lp_mask = s->lp_mask, pb_mask = s->pb_mask;
  const uint32_t dict_size = s->dict_size;
  const size_t dict_start = s->dict_start;

  while (pos < end) {
    const uint32_t dict_pos = (uint32_t)(pos - dict_start);
    const uint32_t pos_state = dict_pos & pb_mask;
    uint32_t bit;
    RC_BIT(&p->is_match[(state << kPosStateBits) + pos_state], bit);
    if (!bit) {
      uint32_t prev = dict_pos ? out[pos - 1] : 0;
      prob *lit = p->literal + 0x300 * (((dict_pos & lp_mask) << lc) + (prev >> (8 - lc)));
      uint32_t sym = 1;
      if (state < kLiteralStates) {
        RC_WALK(lit, 8, sym);
      } else {
        // Matched literal: the byte at rep0 steers the probabilities while bits agree.
        // offs is 0x100 while the decoded bits equal the match byte's, then 0.
        uint32_t match = out[pos - rep0 - 1];
        uint32_t offs = 0x100;
#if defined(__arm__)
#pragma GCC unroll 8
        for (uint32_t k = 0; k < 8; k++) {
          match <<= 1;
          uint32_t mbit = match & offs;
          RC_BIT_SYM(lit + offs + mbit + sym, sym);
          offs &= (sym & 1) ? mbit : ~mbit;
        }
#else
        // As RC_WALK: both possible next probabilities are loaded during the bit.
        match <<= 1;
        uint32_t mbit = match & offs;
        uint32_t idx = offs + mbit + sym;
        uint32_t pr = lit[idx];
#pragma GCC unroll 8
        for (uint32_t k = 0; k < 8; k++) {
          const uint32_t bound = (range >> 11) * pr;
          const uint32_t next = match << 1;
          const uint32_t o0 = offs ^ mbit, o1 = mbit;
          const uint32_t m0 = next & o0, m1 = next & o1;
          const uint32_t i0 = o0 + m0 + 2 * sym, i1 = o1 + m1 + 2 * sym + 1;
          uint32_t p0 = 0, p1 = 0;
          if (k < 7) {
            p0 = lit[i0];
            p1 = lit[i1];
          }
          const uint32_t one = code >= bound;
          const uint32_t mask = 0u - one;
          range = one ? range - bound : bound;
          code -= bound & mask;
          lit[idx] = (prob)(pr - (uint32_t)((int32_t)(pr - (2017 & ~mask)) >> 5));
          sym = (sym << 1) | one;
          match = next;
          offs = one ? o1 : o0;
          mbit = one ? m1 : m0;
          idx = one ? i1 : i0;
          pr = one ? p1 : p0;
          RC_NORMALIZE();
        }
#endif
      }
      out[pos++] = (uint8_t)sym;
      state = state_after_literal(state);
      continue;
    }

    uint32_t len;
    RC_BIT(&p->is_rep[state], bit);
    if (!bit) {
      // A new distance.
      DECODE_LEN(&p->match_len, pos_state, len);
      state = state_after_match(state);
      uint32_t len_state = len - 2 < 3 ? len - 2 : 3;
      uint32_t slot;
      // The slot tree, unrolled: it runs for every new distance.
      RC_TREE(p->dist_slot[len_state], 6, slot);
      uint32_t dist;
      if (slot < 4) {
        dist = slot;
      } else {
        uint32_t direct = (slot >> 1) - 1;
        dist = (2 | (slot & 1)) << direct;
        if (slot < 14) {
          prob *t = p->dist_special + dist - slot - 1;
          uint32_t i = 1;
          for (uint32_t k = 0; k < direct; k++) {
            RC_BIT_SYM(t + i, i);
            dist |= (i & 1) << k;
          }
        } else {
          dist = 2 | (slot & 1);
          for (uint32_t k = direct - 4; k > 0; k--) {
            range >>= 1;
            uint32_t one = code >= range;
            code = one ? code - range : code;
            dist = (dist << 1) | one;
            RC_NORMALIZE();
          }
          dist <<= 4;
          uint32_t i = 1;
          for (uint32_t k = 0; k < 4; k++) {
            RC_BIT_SYM(p->dist_align + i, i);
            dist |= (i & 1) << k;
          }
          // The end-of-payload marker has no place in LZMA2.
          if (dist == 0xFFFFFFFF)
            goto corrupt;
        }
      }
      rep3 = rep2;
      rep2 = rep1;
      rep1 = rep0;
      rep0 = dist;
    } else {
      RC_BIT(&p->is_rep0[state], bit);
      if (!bit) {
        RC_BIT(&p->is_rep0_long[(state << kPosStateBits) + pos_state], bit);
        if (!bit) {
          // One byte from rep0.
          state = state_after_short_rep(state);
          len = 1;
          goto copy;
        }
      } else {
        uint32_t d;
        RC_BIT(&p->is_rep1[state], bit);
        if (!bit) {
          d = rep1;
        } else {
          RC_BIT(&p->is_rep2[state], bit);
          if (!bit) {
            d = rep2;
          } else {
            d = rep3;
            rep3 = rep2;
          }
          rep2 = rep1;
        }
        rep1 = rep0;
        rep0 = d;
      }
      DECODE_LEN(&p->rep_len, pos_state, len);
      state = state_after_long_rep(state);
    }

  copy : {
    // The distance must reach only bytes written since the dictionary reset, and the
    // match must end inside the chunk.
    const size_t written = pos - dict_start;
    const size_t avail = written < dict_size ? written : dict_size;
    if (rep0 >= avail || len > end - pos)
      goto corrupt;
    uint8_t *dst = out + pos;
    const uint8_t *src = dst - rep0 - 1;
#if !defined(__arm__)
    // Eight bytes a step when the source is at least that far back and the chunk has room
    // for the overshoot, which later symbols overwrite.
    if (rep0 >= 7 && end - pos >= len + 8) {
      pos += len;
      for (;;) {
        uint64_t v;
        __builtin_memcpy(&v, src, 8);
        __builtin_memcpy(dst, &v, 8);
        if (len <= 8)
          break;
        len -= 8;
        src += 8;
        dst += 8;
      }
      continue;
    }
#endif
    pos += len;
    do
      *dst++ = *src++;
    while (--len);
  }
  }

  s->state = state;
  s->rep0 = rep0;
  s->rep1 = rep1;
  s->rep2 = rep2;
  s->rep3 = rep3;
  // A well-formed chunk ends with the range decoder flushed and every byte read.
  if (in != in_end || code != 0)
    return XZ_DATA_ERROR;
  return XZ_OK;

corrupt:
  return XZ_DATA_ERROR;
}

}  // namespace

void lzma2_start(lzma2_dec *s, uint32_t dict_size) {
  s->dict_size = dict_size;
  s->need_dict_reset = true;
  s->need_props = true;
}

xz_ret lzma2_decode(lzma2_dec *s, const uint8_t *in, size_t *in_pos, size_t in_size, uint8_t *out,
                    size_t *out_pos, size_t out_size) {
  size_t ip = *in_pos, op = *out_pos;
  xz_ret ret;
  for (;;) {
    if (ip >= in_size) {
      ret = XZ_BUF_ERROR;
      break;
    }
    uint32_t control = in[ip];
    if (control == kChunkEnd) {
      ip++;
      ret = XZ_STREAM_END;
      break;
    }
    // Both kinds of chunk can reset the dictionary; the first chunk must.
    if (control == kChunkCopyReset || control >= kChunkLzmaDictReset) {
      s->dict_start = op;
      s->need_dict_reset = false;
      s->need_props = true;
    } else if (s->need_dict_reset || (control > kChunkCopy && control < kChunkLzma)) {
      ret = XZ_DATA_ERROR;
      break;
    }

    if (control < kChunkLzma) {
      // Uncompressed chunk: 16-bit size - 1, then the bytes.
      if (in_size - ip < 3) {
        ret = XZ_BUF_ERROR;
        break;
      }
      size_t size = ((size_t)in[ip + 1] << 8 | in[ip + 2]) + 1;
      ip += 3;
      if (in_size - ip < size || out_size - op < size) {
        ret = XZ_BUF_ERROR;
        break;
      }
      for (size_t i = 0; i < size; i++)
        out[op + i] = in[ip + i];
      ip += size;
      op += size;
      continue;
    }

    // LZMA chunk: control, 16 more bits of size - 1, 16-bit compressed size - 1, and with
    // new props the lc/lp/pb byte.
    size_t head = control >= kChunkLzmaNewProps ? 6 : 5;
    if (in_size - ip < head) {
      ret = XZ_BUF_ERROR;
      break;
    }
    size_t usize = ((size_t)(control & 0x1F) << 16 | (size_t)in[ip + 1] << 8 | in[ip + 2]) + 1;
    size_t csize = ((size_t)in[ip + 3] << 8 | in[ip + 4]) + 1;
    if (control >= kChunkLzmaNewProps) {
      if (!set_props(s, in[ip + 5])) {
        ret = XZ_DATA_ERROR;
        break;
      }
      s->need_props = false;
      reset_state(s);
    } else if (s->need_props) {
      ret = XZ_DATA_ERROR;
      break;
    } else if (control >= kChunkLzmaStateReset) {
      reset_state(s);
    }
    ip += head;
    if (in_size - ip < csize || out_size - op < usize) {
      ret = XZ_BUF_ERROR;
      break;
    }
    ret = lzma_chunk(s, in + ip, in + ip + csize, out, op, op + usize);
    if (ret != XZ_OK)
      break;
    ip += csize;
    op += usize;
  }
  *in_pos = ip;
  *out_pos = op;
  return ret;
}

}  // namespace xz
