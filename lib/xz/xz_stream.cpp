// The .xz container: stream header, blocks, index and stream footer, decoded in one call.
#include "lib/xz/xz_private.h"

// The decoder's one allocation.
struct xz_dec {
  xz::lzma2_dec lzma;
  xz::crc32_slices crc;  // filled at the start of each run
};

namespace xz {
namespace {

constexpr uint8_t kHeaderMagic[6] = {0xFD, '7', 'z', 'X', 'Z', 0x00};
constexpr uint32_t kFilterArm = 0x07;
constexpr uint32_t kFilterLzma2 = 0x21;
constexpr uint32_t kCheckNone = 0;
constexpr uint32_t kCheckCrc32 = 1;
// Stream header (magic, flags, their CRC-32) and footer (CRC-32, backward size, flags, "YZ").
constexpr size_t kStreamHeaderSize = 12;
constexpr size_t kStreamFooterSize = 12;
// The block header's flags byte.
constexpr uint32_t kBlockFilterCount = 0x03;  // filters - 1
constexpr uint32_t kBlockReserved = 0x3C;
constexpr uint32_t kBlockHasCompressedSize = 0x40;
constexpr uint32_t kBlockHasUncompressedSize = 0x80;
// LZMA2's one property byte: dictionary sizes 4 KiB..3 GiB.
constexpr uint32_t kLzma2DictByteMax = 39;

// What the blocks and the index each say about the blocks, to compare at the end.
struct block_summary {
  uint64_t count;
  uint64_t unpadded_sum;
  uint64_t uncompressed_sum;
  uint32_t crc;  // over every (unpadded, uncompressed) pair, in order
};

void summary_add(block_summary *h, uint64_t unpadded, uint64_t uncompressed) {
  uint8_t rec[16];
  for (int i = 0; i < 8; i++) {
    rec[i] = (uint8_t)(unpadded >> (8 * i));
    rec[8 + i] = (uint8_t)(uncompressed >> (8 * i));
  }
  h->count++;
  h->unpadded_sum += unpadded;
  h->uncompressed_sum += uncompressed;
  h->crc = crc32(rec, sizeof rec, h->crc);
}

bool summary_equal(const block_summary &a, const block_summary &b) {
  return a.count == b.count && a.unpadded_sum == b.unpadded_sum &&
         a.uncompressed_sum == b.uncompressed_sum && a.crc == b.crc;
}

// Variable-length integer: 7 bits per byte, low first, at most 9 bytes, no trailing zero
// byte. Reads from in[*pos] up to limit.
enum vli_result { VLI_OK, VLI_END, VLI_BAD };
vli_result read_vli(const uint8_t *in, size_t *pos, size_t limit, uint64_t *value) {
  uint64_t v = 0;
  size_t p = *pos;
  for (uint32_t i = 0; i < 9; i++) {
    if (p >= limit)
      return VLI_END;
    uint32_t b = in[p++];
    v |= (uint64_t)(b & 0x7F) << (7 * i);
    if (!(b & 0x80)) {
      if (b == 0 && i != 0)
        return VLI_BAD;
      *pos = p;
      *value = v;
      return VLI_OK;
    }
  }
  return VLI_BAD;
}

struct block_header {
  uint64_t compressed_size;    // ~0 when absent
  uint64_t uncompressed_size;  // ~0 when absent
  uint32_t dict_size;
  bool arm;
};

// Parses a block header of `size` bytes at h whose CRC has been checked.
xz_ret parse_block_header(const uint8_t *h, size_t size, block_header *out) {
  const size_t end = size - 4;
  uint32_t flags = h[1];
  if (flags & kBlockReserved)
    return XZ_OPTIONS_ERROR;
  uint32_t filters = (flags & kBlockFilterCount) + 1;
  if (filters > 2)
    return XZ_OPTIONS_ERROR;
  size_t p = 2;
  out->compressed_size = ~(uint64_t)0;
  out->uncompressed_size = ~(uint64_t)0;
  if (flags & kBlockHasCompressedSize) {
    if (read_vli(h, &p, end, &out->compressed_size) != VLI_OK || out->compressed_size == 0)
      return XZ_DATA_ERROR;
  }
  if (flags & kBlockHasUncompressedSize) {
    if (read_vli(h, &p, end, &out->uncompressed_size) != VLI_OK)
      return XZ_DATA_ERROR;
  }
  out->arm = filters == 2;
  for (uint32_t i = 0; i < filters; i++) {
    uint64_t id, props;
    if (read_vli(h, &p, end, &id) != VLI_OK || read_vli(h, &p, end, &props) != VLI_OK)
      return XZ_DATA_ERROR;
    bool last = i == filters - 1;
    if (!last) {
      if (id != kFilterArm || props != 0)
        return XZ_OPTIONS_ERROR;
      continue;
    }
    if (id != kFilterLzma2 || props != 1)
      return XZ_OPTIONS_ERROR;
    if (p >= end)
      return XZ_DATA_ERROR;
    uint32_t d = h[p++];
    if (d > kLzma2DictByteMax)
      return XZ_OPTIONS_ERROR;
    out->dict_size = (2u | (d & 1)) << (d / 2 + 11);
  }
  while (p < end)
    if (h[p++] != 0)
      return XZ_OPTIONS_ERROR;
  return XZ_OK;
}

}  // namespace

namespace {

struct stream_run {
  xz_dec *s;
  const uint8_t *in;
  size_t ip, in_size;
  uint8_t *out;
  size_t op, out_size;
  uint32_t flags;  // the two stream-flag bytes, as in the header
  uint32_t check_size;
  block_summary blocks;
};

xz_ret stream_header(stream_run *r) {
  size_t have = r->in_size - r->ip;
  const uint8_t *h = r->in + r->ip;
  for (size_t i = 0; i < 6 && i < have; i++)
    if (h[i] != kHeaderMagic[i])
      return XZ_FORMAT_ERROR;
  if (have < kStreamHeaderSize)
    return XZ_BUF_ERROR;
  if (crc32(h + 6, 2, 0) != load_le32(h + 8))
    return XZ_DATA_ERROR;
  if (h[6] != 0 || (h[7] & 0xF0))
    return XZ_OPTIONS_ERROR;
  uint32_t check = h[7];
  if (check != kCheckNone && check != kCheckCrc32)
    return XZ_OPTIONS_ERROR;
  r->flags = (uint32_t)h[6] << 8 | h[7];
  r->check_size = check == kCheckCrc32 ? 4 : 0;
  r->ip += kStreamHeaderSize;
  return XZ_OK;
}

// One block, from its header byte to the end of its check field.
xz_ret block(stream_run *r) {
  const uint8_t *h = r->in + r->ip;
  size_t hsize = ((size_t)h[0] + 1) * 4;
  if (r->in_size - r->ip < hsize)
    return XZ_BUF_ERROR;
  if (crc32(h, hsize - 4, 0) != load_le32(h + hsize - 4))
    return XZ_DATA_ERROR;
  block_header bh;
  xz_ret ret = parse_block_header(h, hsize, &bh);
  if (ret != XZ_OK)
    return ret;
  r->ip += hsize;

  const size_t in_start = r->ip, out_start = r->op;
  lzma2_start(&r->s->lzma, bh.dict_size);
  ret = lzma2_decode(&r->s->lzma, r->in, &r->ip, r->in_size, r->out, &r->op, r->out_size);
  if (ret != XZ_STREAM_END)
    return ret;
  const size_t csize = r->ip - in_start, usize = r->op - out_start;
  if ((bh.compressed_size != ~(uint64_t)0 && bh.compressed_size != csize) ||
      (bh.uncompressed_size != ~(uint64_t)0 && bh.uncompressed_size != usize))
    return XZ_DATA_ERROR;
  // Block padding to a multiple of four, then the check.
  for (size_t n = csize; n & 3; n++) {
    if (r->ip >= r->in_size)
      return XZ_BUF_ERROR;
    if (r->in[r->ip++] != 0)
      return XZ_DATA_ERROR;
  }
  if (r->check_size && r->in_size - r->ip < r->check_size)
    return XZ_BUF_ERROR;
  uint8_t *data = r->out + out_start;
  const crc32_slices *slices = &r->s->crc;
  uint32_t crc;
  // The converter and the check in one pass over the output when it is word-aligned.
  if (bh.arm && r->check_size && !((uintptr_t)data & 3)) {
    crc = bcj_arm_decode_crc32(data, usize, slices);
  } else {
    if (bh.arm)
      bcj_arm_decode(data, usize);
    crc = r->check_size ? crc32(data, usize, 0, slices) : 0;
  }
  if (r->check_size) {
    if (crc != load_le32(r->in + r->ip))
      return XZ_DATA_ERROR;
    r->ip += r->check_size;
  }
  summary_add(&r->blocks, hsize + csize + r->check_size, usize);
  return XZ_OK;
}

// The index, from its indicator byte to the end of its CRC; *size gets its length.
xz_ret index(stream_run *r, size_t *size) {
  const size_t start = r->ip;
  size_t p = r->ip + 1;
  uint64_t count;
  block_summary listed = {0, 0, 0, 0};
  vli_result v = read_vli(r->in, &p, r->in_size, &count);
  if (v != VLI_OK)
    return v == VLI_END ? XZ_BUF_ERROR : XZ_DATA_ERROR;
  if (count != r->blocks.count)
    return XZ_DATA_ERROR;
  for (uint64_t i = 0; i < count; i++) {
    uint64_t unpadded, uncompressed;
    v = read_vli(r->in, &p, r->in_size, &unpadded);
    if (v == VLI_OK)
      v = read_vli(r->in, &p, r->in_size, &uncompressed);
    if (v != VLI_OK)
      return v == VLI_END ? XZ_BUF_ERROR : XZ_DATA_ERROR;
    summary_add(&listed, unpadded, uncompressed);
  }
  if (!summary_equal(listed, r->blocks))
    return XZ_DATA_ERROR;
  for (; (p - start) & 3; p++) {
    if (p >= r->in_size)
      return XZ_BUF_ERROR;
    if (r->in[p] != 0)
      return XZ_DATA_ERROR;
  }
  if (r->in_size - p < 4)
    return XZ_BUF_ERROR;
  if (crc32(r->in + start, p - start, 0) != load_le32(r->in + p))
    return XZ_DATA_ERROR;
  r->ip = p + 4;
  *size = r->ip - start;
  return XZ_OK;
}

xz_ret stream_footer(stream_run *r, size_t index_size) {
  if (r->in_size - r->ip < kStreamFooterSize)
    return XZ_BUF_ERROR;
  const uint8_t *f = r->in + r->ip;
  if (f[10] != 'Y' || f[11] != 'Z')
    return XZ_DATA_ERROR;
  if (crc32(f + 4, 6, 0) != load_le32(f))
    return XZ_DATA_ERROR;
  // Backward size counts the index in units of four bytes, minus one.
  if (((uint64_t)load_le32(f + 4) + 1) * 4 != index_size)
    return XZ_DATA_ERROR;
  if (((uint32_t)f[8] << 8 | f[9]) != r->flags)
    return XZ_DATA_ERROR;
  r->ip += kStreamFooterSize;
  return XZ_OK;
}

xz_ret stream(stream_run *r) {
  xz_ret ret = stream_header(r);
  if (ret != XZ_OK)
    return ret;
  for (;;) {
    if (r->ip >= r->in_size)
      return XZ_BUF_ERROR;
    if (r->in[r->ip] == 0)
      break;
    ret = block(r);
    if (ret != XZ_OK)
      return ret;
  }
  size_t index_size;
  ret = index(r, &index_size);
  if (ret != XZ_OK)
    return ret;
  ret = stream_footer(r, index_size);
  return ret != XZ_OK ? ret : XZ_STREAM_END;
}

}  // namespace
}  // namespace xz

extern "C" struct xz_dec *xz_dec_init(enum xz_mode mode, uint32_t dict_max) {
  (void)dict_max;
  if (mode != XZ_SINGLE)
    return nullptr;
  return static_cast<xz_dec *>(arena_alloc((int32_t)sizeof(xz_dec)));
}

extern "C" enum xz_ret xz_dec_run(struct xz_dec *s, struct xz_buf *b) {
  if (b->in_pos > b->in_size || b->out_pos > b->out_size)
    return XZ_BUF_ERROR;
  xz::stream_run r;
  r.s = s;
  r.in = b->in;
  r.ip = b->in_pos;
  r.in_size = b->in_size;
  r.out = b->out;
  r.op = b->out_pos;
  r.out_size = b->out_size;
  r.blocks = {0, 0, 0, 0};
  xz::crc32_slices_init(&s->crc);
  xz_ret ret = xz::stream(&r);
  b->in_pos = r.ip;
  b->out_pos = r.op;
  return ret;
}

extern "C" void xz_dec_end(struct xz_dec *s) {
  if (s)
    arena_free(s);
}
