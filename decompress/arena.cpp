// Bump allocator over the 64 KiB arena above the stack: the XZ decoder's only memory.
#include "image_decompress.h"
#include "decompress/boot_globals.h"

extern "C" void *arena_alloc(int32_t size) {
  if (size < 0)
    return nullptr;
  uint32_t pos = arena_next != 0 ? arena_next : arena_start;
  // Worked out in 64 bits: a block that would wrap past the top of the address space is
  // refused, and the position then stays at the top, so later requests are refused too.
  uint64_t p = (uint64_t(pos) + 3) & ~uint64_t(3);
  uint64_t next = p + uint32_t(size);
  arena_next = next > 0xFFFFFFFFu ? 0xFFFFFFFFu : uint32_t(next);  // advanced even if refused
  // A block may not end at arena_end itself: the last byte is never handed out.
  if (next > uint32_t(arena_end - 1))
    return nullptr;
  arena_alloc_count += 1;
  return reinterpret_cast<void *>(static_cast<uintptr_t>(p));
}

extern "C" void arena_free(void *) {
  arena_alloc_count -= 1;
  if (arena_alloc_count == 0)
    arena_next = arena_start;
}
