// xz_decompress_image: one single-call run of the XZ decoder, its result mapped to the
// boot path's messages.
#include "image_decompress.h"
#include "lib/xz/xz.h"

namespace {

// Makes one decoder run over complete input and output buffers and reduces its result to 0 or -1.
// Success needs both the end of the stream and exactly out_size bytes; anything else is turned
// into a message and handed to the error callback.
const char *message_for(enum xz_ret ret) {
  switch (ret) {
    case XZ_MEM_ERROR:
      return "XZ decompressor ran out of memory";
    case XZ_FORMAT_ERROR:
      return "Input is not in the XZ format (wrong magic bytes)";
    case XZ_OPTIONS_ERROR:
      return "Input was encoded with settings that are not supported by this XZ decoder";
    case XZ_DATA_ERROR:
    case XZ_BUF_ERROR:
      return XZ_CORRUPT_MESSAGE;
    default:
      return "Bug in the XZ decompressor";
  }
}

}  // namespace

extern "C" int32_t xz_decompress_image(const uint8_t *in, uint32_t in_size, uint8_t *out,
                                       uint32_t out_size, decompress_error_fn error) {
  xz_crc32_init();
  struct xz_dec *dec = xz_dec_init(XZ_SINGLE, 0);
  if (dec == nullptr) {
    error("XZ decompressor ran out of memory");
    return -1;
  }
  struct xz_buf buf;
  buf.in = in;
  buf.in_pos = 0;
  buf.in_size = in_size;
  buf.out = out;
  buf.out_pos = 0;
  buf.out_size = out_size;  // more output than that is XZ_BUF_ERROR
  enum xz_ret ret = xz_dec_run(dec, &buf);
  // Freed before any error is reported, because the callback may not return: the boot path passes
  // fatal_halt.
  xz_dec_end(dec);
  // A stream that ends properly but fills too little is reported as corrupt.
  if (ret == XZ_STREAM_END && buf.out_pos != out_size)
    ret = XZ_DATA_ERROR;  // ended short
  if (ret == XZ_STREAM_END)
    return 0;
  error(message_for(ret));
  return -1;
}
