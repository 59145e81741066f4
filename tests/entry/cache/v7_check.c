// The ARMv7 routines on the processor this harness runs on (row 18): turning the caches
// on and off with the real control registers, the register contracts of the three entry
// points, and the line-by-line flush, whose DCCIMVAC addresses the gdb side records.
#include "harness.h"
#include "harness_io.h"
#include "cache_layout.h"

static uint32_t cp15_ttbr0(void) {
  uint32_t v;
  __asm__ volatile("mrc p15, 0, %0, c2, c0, 0" : "=r"(v));
  return v;
}
static uint32_t cp15_ttbcr(void) {
  uint32_t v;
  __asm__ volatile("mrc p15, 0, %0, c2, c0, 2" : "=r"(v));
  return v;
}
static uint32_t cp15_dacr(void) {
  uint32_t v;
  __asm__ volatile("mrc p15, 0, %0, c3, c0, 0" : "=r"(v));
  return v;
}

#define SCTLR_M (1u << 0)
#define SCTLR_A (1u << 1)
#define SCTLR_C (1u << 2)
#define SCTLR_CP15BEN (1u << 5)
#define SCTLR_I (1u << 12)
#define SCTLR_RR (1u << 14)
#define SCTLR_U (1u << 22)
#define SCTLR_TRE (1u << 28)

void check_v7_mmu(void) {
  const uint32_t dest = 0x48008000, table = 0x48004000;
  uint32_t changed = call_preserves(turn_caches_on, dest);
  if (changed & KEEP_ON)
    fail("turn_caches_on changed kept registers", changed, 0, 0);
  uint32_t s = read_sctlr();
  uint32_t want_set = SCTLR_M | SCTLR_C | SCTLR_I | SCTLR_RR | SCTLR_CP15BEN | SCTLR_U;
  if ((s & want_set) != want_set || (s & (SCTLR_A | SCTLR_TRE)))
    fail("SCTLR after turn-on", s, want_set, SCTLR_A | SCTLR_TRE);
  if (cp15_ttbr0() != table)
    fail("TTBR0", cp15_ttbr0(), table, 0);
  if (cp15_dacr() != 0xFFFFFFFD)
    fail("DACR", cp15_dacr(), 0xFFFFFFFD, 0);
  if (cp15_ttbcr() & 0x80000017)
    fail("TTBCR", cp15_ttbcr(), 0, 0);
  volatile uint32_t *t = (volatile uint32_t *)(uintptr_t)table;
  if (t[0x480] != 0x48000C0E || t[0x47F] != 0x47F00C12)
    fail("v7 table entries (0x480, 0x47f)", t[0x480], t[0x47F], 0);

  changed = call_preserves(clean_invalidate_caches, dest);
  if (changed & KEEP_FLUSH)
    fail("clean_invalidate_caches changed kept registers", changed, 0, 0);
  changed = call_preserves(clean_invalidate_caches, dest | 1);
  if (changed & KEEP_FLUSH)
    fail("deferred clean_invalidate_caches changed kept registers", changed, 0, 0);

  changed = call_preserves(turn_caches_off, dest);
  if (changed & KEEP_OFF)
    fail("turn_caches_off changed kept registers", changed, 0, 0);
  s = read_sctlr();
  if (s & (SCTLR_M | SCTLR_C))
    fail("MMU or D-cache still on", s, 0, 0);
  if (!(s & SCTLR_I))
    fail("turn-off cleared the I-cache enable", s, 0, 0);
  put_str("v7 turn-on/off checked\n");
}

// Each marked call's DCCIMVAC addresses are checked by the gdb side (run_harness.py).
void check_v7_flush_ranges(void) {
  harness_mark(1);
  call_flush(0x7FFFFFC0, 0x80000040, 0);  // across 0x80000000: both lines
  harness_mark(2);
  call_flush(0x40100000, 0x40100000, 0);  // empty, on a line boundary: nothing
  harness_mark(3);
  call_flush(0x40100010, 0x40100011, 0);  // one byte: its line
  harness_mark(4);
  call_flush(0x40100000, 0x40100100, 1);  // deferred: no data-cache line, barriers still
  harness_mark(5);
  call_flush(0xFFFFFF80, 0, 0);  // up to the top of memory: two lines, no wrap
  // The eviction flush's reads, with the cache type register of this core decoded
  // (0x8444C004: size field 1, M set, 8-byte lines) and without one (its read returns MIDR).
  uint32_t ctr;
  __asm__ volatile("mrc p15, 0, %0, c0, c0, 1" : "=r"(ctr));
  harness_mark(6);
  call_eviction(read_midr(), 0);
  harness_mark(7);
  call_eviction(ctr, 0);
  harness_mark(8);
  call_eviction(ctr, 1);  // deferred: no reads at all
  harness_mark(9);
  call_flush(0, 0, 0);  // empty at address 0: nothing, not all 4 GiB
  harness_mark(0);
  if (ctr != 0x8444C004)
    fail("cache type register of this model changed", ctr, 0x8444C004, 0);
}

// A processor of row 18 without an MMU (ID_MMFR0 VMSA field 0): caches on, no table,
// M left as it was.
void check_v7_without_mmu(void) {
  const uint32_t dest = 0x00808000, table = 0x00804000;
  volatile uint32_t *t = (volatile uint32_t *)(uintptr_t)table;
  for (uint32_t i = 0; i < SECTION_TABLE_ENTRIES; i++)
    t[i] = 0x5EC7AB1E;
  uint32_t before = read_sctlr();
  call_turn_on(dest);
  uint32_t s = read_sctlr();
  if ((s & (SCTLR_C | SCTLR_I)) != (SCTLR_C | SCTLR_I) || (s & SCTLR_M) != (before & SCTLR_M))
    fail("SCTLR after turn-on without MMU (before, after)", before, s, 0);
  for (uint32_t i = 0; i < SECTION_TABLE_ENTRIES; i++)
    if (t[i] != 0x5EC7AB1E) {
      fail("section table written without an MMU (mib, value)", i, t[i], 0);
      break;
    }
  call_turn_off();
  if (read_sctlr() & SCTLR_C)
    fail("D-cache still on", read_sctlr(), 0, 0);
  put_str("v7 without MMU checked\n");
}
