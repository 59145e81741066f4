// Memory block routines. Word loops run only when both pointers are word aligned (the
// image is built without unaligned access); everything else goes byte by byte. A32 builds
// take memset and memcpy from memset.S and memcpy.S (multi-word stores and loads); the
// versions here serve the host.
#include "lib/runtime.h"

namespace {

// Word accesses may alias any object type.
typedef uint32_t __attribute__((may_alias)) word_t;
constexpr uintptr_t kWordMask = sizeof(word_t) - 1;

bool both_aligned(const void *a, const void *b) {
  return ((reinterpret_cast<uintptr_t>(a) | reinterpret_cast<uintptr_t>(b)) & kWordMask) == 0;
}

}  // namespace

extern "C" {

#if !defined(__arm__)
void *VOREL_RT(memset)(void *dst, int c, size_t n) {
  unsigned char *d = static_cast<unsigned char *>(dst);
  const unsigned char b = static_cast<unsigned char>(c);
  while (n && (reinterpret_cast<uintptr_t>(d) & kWordMask)) {
    *d++ = b;
    n--;
  }
  const word_t w = b * 0x01010101u;
  for (; n >= 4; n -= 4, d += 4)
    *reinterpret_cast<word_t *>(d) = w;
  while (n--)
    *d++ = b;
  return dst;
}

void *VOREL_RT(memcpy)(void *dst, const void *src, size_t n) {
  unsigned char *d = static_cast<unsigned char *>(dst);
  const unsigned char *s = static_cast<const unsigned char *>(src);
  if (both_aligned(d, s)) {
    for (; n >= 4; n -= 4, d += 4, s += 4)
      *reinterpret_cast<word_t *>(d) = *reinterpret_cast<const word_t *>(s);
  }
  while (n--)
    *d++ = *s++;
  return dst;
}
#endif

void *VOREL_RT(memmove)(void *dst, const void *src, size_t n) {
  unsigned char *d = static_cast<unsigned char *>(dst);
  const unsigned char *s = static_cast<const unsigned char *>(src);
  // Forward copying is safe unless the destination starts inside the source.
  if (reinterpret_cast<uintptr_t>(d) - reinterpret_cast<uintptr_t>(s) >= n)
    return VOREL_RT(memcpy)(dst, src, n);
  d += n;
  s += n;
  if (both_aligned(d, s)) {
    for (; n >= 4; n -= 4) {
      d -= 4;
      s -= 4;
      *reinterpret_cast<word_t *>(d) = *reinterpret_cast<const word_t *>(s);
    }
  }
  while (n--)
    *--d = *--s;
  return dst;
}

int VOREL_RT(memcmp)(const void *a, const void *b, size_t n) {
  const unsigned char *x = static_cast<const unsigned char *>(a);
  const unsigned char *y = static_cast<const unsigned char *>(b);
  for (; n; n--, x++, y++) {
    if (*x != *y)
      return int(*x) - int(*y);
  }
  return 0;
}

// Aligned words are tested four bytes at a time: a byte of w is 0 exactly where the word
// holds the byte sought, and (w - 0x01010101) & ~w has bit 7 of such a byte set (and of
// no byte before the first one); the byte loop then finds which.
void *VOREL_RT(memchr)(const void *s, int c, size_t n) {
  const unsigned char *p = static_cast<const unsigned char *>(s);
  const unsigned char b = static_cast<unsigned char>(c);
  for (; n && (reinterpret_cast<uintptr_t>(p) & kWordMask); n--, p++) {
    if (*p == b)
      return const_cast<unsigned char *>(p);
  }
  const word_t pattern = b * 0x01010101u;
  for (; n >= 4; n -= 4, p += 4) {
    const word_t w = *reinterpret_cast<const word_t *>(p) ^ pattern;
    if ((w - 0x01010101u) & ~w & 0x80808080u)
      break;
  }
  for (; n; n--, p++) {
    if (*p == b)
      return const_cast<unsigned char *>(p);
  }
  return nullptr;
}

}  // extern "C"
