// Allocation hooks and CRC table for test programs: arena_alloc/arena_free over malloc,
// with counters and a way to make the next allocation fail.
#ifndef VOREL_XZ_TEST_HOOKS_H
#define VOREL_XZ_TEST_HOOKS_H

#include <stddef.h>

namespace xz_test {
extern int live_blocks;    // handed out and not yet freed
extern size_t live_bytes;  // their sizes in all
extern size_t peak_bytes;  // largest live_bytes seen
extern bool fail_next;     // the next arena_alloc returns null (and clears this)
}  // namespace xz_test

#endif
