// Big- and little-endian loads and stores at any alignment. Byte by byte, since the image is
// built with -mno-unaligned-access and tree cells, header words and log fields lie anywhere;
// inline and without data, so they work before the GOT fix-up. Static, so that where one is
// not inlined the compiler knows which registers its local copy uses.
#ifndef VOREL_BYTE_ORDER_H
#define VOREL_BYTE_ORDER_H

#include <stdint.h>

static inline uint16_t load_le16(const void *p) {
  const uint8_t *b = static_cast<const uint8_t *>(p);
  return static_cast<uint16_t>(b[0] | b[1] << 8);
}

static inline uint32_t load_le32(const void *p) {
  const uint8_t *b = static_cast<const uint8_t *>(p);
  return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

static inline uint32_t load_be32(const void *p) {
  const uint8_t *b = static_cast<const uint8_t *>(p);
  return uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3];
}

static inline uint64_t load_be64(const void *p) {
  const uint8_t *b = static_cast<const uint8_t *>(p);
  return uint64_t(load_be32(b)) << 32 | load_be32(b + 4);
}

static inline void store_be32(void *p, uint32_t v) {
  uint8_t *b = static_cast<uint8_t *>(p);
  b[0] = static_cast<uint8_t>(v >> 24);
  b[1] = static_cast<uint8_t>(v >> 16);
  b[2] = static_cast<uint8_t>(v >> 8);
  b[3] = static_cast<uint8_t>(v);
}

static inline void store_be64(void *p, uint64_t v) {
  uint8_t *b = static_cast<uint8_t *>(p);
  store_be32(b, static_cast<uint32_t>(v >> 32));
  store_be32(b + 4, static_cast<uint32_t>(v));
}

#endif
