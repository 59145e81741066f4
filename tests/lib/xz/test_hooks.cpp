// malloc-backed arena_alloc/arena_free and the CRC table, for test programs.
#include "tests/lib/xz/test_hooks.h"

#include <stdlib.h>

#include "lib/xz/xz.h"

uint32_t crc32_lut[256];

namespace xz_test {
int live_blocks;
size_t live_bytes;
size_t peak_bytes;
bool fail_next;
}  // namespace xz_test

namespace {
// Each block remembers its size in front of it, keeping the 8-byte alignment of malloc.
constexpr size_t kHead = 16;
}  // namespace

extern "C" void *arena_alloc(int32_t size) {
  using namespace xz_test;
  if (size < 0 || fail_next) {
    fail_next = false;
    return nullptr;
  }
  unsigned char *p = static_cast<unsigned char *>(malloc(kHead + (size_t)size));
  if (!p)
    return nullptr;
  *reinterpret_cast<size_t *>(p) = (size_t)size;
  live_blocks++;
  live_bytes += (size_t)size;
  if (live_bytes > peak_bytes)
    peak_bytes = live_bytes;
  return p + kHead;
}

extern "C" void arena_free(void *block) {
  using namespace xz_test;
  if (!block)
    return;
  unsigned char *p = static_cast<unsigned char *>(block) - kHead;
  live_blocks--;
  live_bytes -= *reinterpret_cast<size_t *>(p);
  free(p);
}
