// Single-call XZ decoder: one .xz stream from memory straight into its final place.
//
// Use:
//   xz_crc32_init();                       // once, fills crc32_lut
//   struct xz_dec *d = xz_dec_init(XZ_SINGLE, 0);
//   struct xz_buf b = {in, 0, in_size, out, 0, out_size};
//   enum xz_ret r = xz_dec_run(d, &b);     // XZ_STREAM_END on success
//   xz_dec_end(d);
//
// The output already written is the dictionary, so the stream's dictionary size costs no
// memory. out_size 0xFFFFFFFF means "no limit". The decoder never reads outside
// [in, in + in_size), never writes outside [out, out + out_size) and never reads output it
// has not written. It stops at the end of the first Stream Footer and leaves later bytes
// alone; on success in_pos is the offset just past that footer and out_pos the end of the
// decoded data.
//
// Accepted: check none or CRC-32; one block filter chain of LZMA2 (dictionary byte 0..39),
// optionally preceded by the ARM branch converter without properties.
#ifndef VOREL_XZ_H
#define VOREL_XZ_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

struct xz_buf {
  const uint8_t *in;
  size_t in_pos, in_size;
  uint8_t *out;
  size_t out_pos, out_size;
};

enum xz_mode {
  XZ_SINGLE,  // the whole stream in one xz_dec_run call; the output is the dictionary
};

enum xz_ret {
  XZ_OK,                 // not returned in single-call mode
  XZ_STREAM_END,         // the stream was decoded and all its checks passed
  XZ_UNSUPPORTED_CHECK,  // not returned: an unsupported check is XZ_OPTIONS_ERROR
  XZ_MEM_ERROR,          // not returned by xz_dec_run
  XZ_MEMLIMIT_ERROR,     // not returned by xz_dec_run
  XZ_FORMAT_ERROR,       // no XZ magic bytes at the start of the input
  XZ_OPTIONS_ERROR,      // check type, filter, property or reserved bit not supported
  XZ_DATA_ERROR,         // corrupt data: a CRC, size, index, footer or LZMA2 mismatch
  XZ_BUF_ERROR,          // the input ended early, or the output does not fit in out_size
};

struct xz_dec;

// The caller's CRC-32 lookup table (256 entries). The decoder reads it; xz_crc32_init fills
// it with the reflected CRC-32 (polynomial 0xEDB88320) that the .xz format uses.
extern uint32_t crc32_lut[256];
void xz_crc32_init(void);

// A decoder for mode XZ_SINGLE (dict_max is not used). Its memory is one block from
// arena_alloc (31,384 bytes on 32-bit ARM, mostly LZMA probabilities); null when that
// fails or the mode is not XZ_SINGLE.
struct xz_dec *xz_dec_init(enum xz_mode mode, uint32_t dict_max);
// Decodes one whole stream from b->in + b->in_pos into b->out + b->out_pos. May be called
// again on the same decoder for another stream. After an error the output holds whatever
// had been decoded, and in_pos and out_pos show about where decoding stopped.
enum xz_ret xz_dec_run(struct xz_dec *s, struct xz_buf *b);
// Gives the decoder's memory back through arena_free. Null is allowed.
void xz_dec_end(struct xz_dec *s);

// Allocation hooks, provided by the user of the decoder (the image's arena; a malloc-backed
// version for tests). arena_alloc returns a 4-byte aligned block or null; arena_free is
// called once for each block the decoder took.
void *arena_alloc(int32_t size);
void arena_free(void *p);

#ifdef __cplusplus
}
#endif

#endif
