// The three entry points on the processor QEMU models (integratorcp, RAM at 0): the row
// it takes, then turn-on, flush and turn-off with their effect on the control register
// and the section table. run_harness.py compares the row with the one the board should take.
#include "harness.h"
#include "harness_io.h"
#include "cache_layout.h"

void install_trap_vectors(void);

static const char *const trap_names[] = {"", "undefined instruction", "prefetch abort",
                                         "data abort", "other exception"};

// Called from the trap vectors: reports where the processor stopped and ends the run.
void harness_trap(uint32_t kind, uint32_t address) {
  put_str("TRAP ");
  // Kinds of 4 and above share the last name, so a kind of 7 prints "other exception" instead of
  // indexing past the array.
  put_str(trap_names[kind < 5 ? kind : 4]);
  put_str(" at");
  put_hex(address);
  put_str("\n");
  failure_count++;
  // Does not return, so the run stops at the first trap; 3 differs from the 0 and 1 that
  // harness_main returns.
  harness_exit(3);
}

static uint32_t cp15_c2(void) {
  uint32_t v;
  __asm__ volatile("mrc p15, 0, %0, c2, c0, 0" : "=r"(v));
  return v;
}
static uint32_t cp15_c3(void) {
  uint32_t v;
  __asm__ volatile("mrc p15, 0, %0, c3, c0, 0" : "=r"(v));
  return v;
}
static uint32_t cp15_c5(void) {
  uint32_t v;
  __asm__ volatile("mrc p15, 0, %0, c5, c0, 0" : "=r"(v));
  return v;
}
// Base and size register of protection region 7, meaningful only on the protection-unit row that
// check_on_cpu tests with it.
static uint32_t cp15_region7(void) {
  uint32_t v;
  __asm__ volatile("mrc p15, 0, %0, c6, c7, 0" : "=r"(v));
  return v;
}

// Whether the modelled processor keeps SCTLR bit 0 when it is written.
static int sctlr_m_sticks(void) {
  // Sets bit 0, reads the register back, then restores the saved value, so the caller's later
  // checks see the control register unchanged by the probe.
  uint32_t s = read_sctlr();
  __asm__ volatile("mcr p15, 0, %0, c1, c0, 0" : : "r"(s | 1));
  uint32_t t = read_sctlr();
  __asm__ volatile("mcr p15, 0, %0, c1, c0, 0" : : "r"(s));
  return t & 1;
}

static int row_has_mmu(uint32_t row) { return row == 3 || row == 6 || (row >= 8 && row <= 18); }

void check_on_cpu(void) {
  const uint32_t dest = 0x00808000, table = 0x00804000;
  install_trap_vectors();
  uint32_t midr = read_midr();
  // The search returns the address of a row; its offset divided by the row size, plus 1, gives the
  // 1-based number, so the table's own address is row 1.
  uint32_t row =
      (call_row_for_midr(midr) - (uint32_t)(uintptr_t)cpu_cache_table) / CACHE_ROW_SIZE + 1;
  put_str("row");
  put_hex(row);
  put_str("\n");

  uint32_t before = read_sctlr();
  uint32_t changed = call_preserves(turn_caches_on, dest);
  // Each set bit of changed is a register that lost its value. KEEP_ON leaves out bit 6, so a
  // changed r6 passes here.
  if (changed & KEEP_ON)
    fail("turn_caches_on changed kept registers", changed, 0, row);
  uint32_t on = read_sctlr();
  put_str("sctlr before/on");
  put_hex(before);
  put_hex(on);
  put_str("\n");
  if (row == 4 || row == 5 || row_has_mmu(row)) {
    // Bit 0 is the MMU or protection unit, bit 2 the D-cache.
    uint32_t need = 0x5;
    // The probe runs only when bit 0 reads 0 after turn-on. If the bit can be set, need stays 0x5
    // and the missing enable is reported as a failure.
    if (row == 5 && !(on & 1) && !sctlr_m_sticks()) {
      put_str("expected limitation: this model keeps the protection-unit enable (SCTLR bit 0)"
              " at 0 whatever is written; hardware of this row sets it\n");
      need = 0x4;
    }
    if ((on & need) != need)
      fail("MMU/protection unit or D-cache not on", before, on, row);
    // Region 7 owns bit 7 of the one-bit-per-region registers (0x80) and bits 14 and 15 of the
    // access register (0xC000).
    if (row == 5 &&
        (cp15_region7() != 0x3F || cp15_c2() != 0x80 || cp15_c3() != 0x80 || cp15_c5() != 0xC000))
      fail("region 7 (base/size, cacheable, access)", cp15_region7(), cp15_c2(), cp15_c5());
  } else if (on != before) {
    fail("a row without routines changed the control register", before, on, row);
  }
  if (row_has_mmu(row)) {
    uint32_t attr = row == 18 ? SECTION_CACHED_V7 : SECTION_CACHED_CLASSIC;
    // One entry per MiB: 0x00808000 >> 20 is 8, so entry 8 is read and must map 0x00800000. The
    // table starts 0x4000 below dest.
    uint32_t got = ((volatile uint32_t *)(uintptr_t)table)[dest >> 20];
    if (got != ((dest & 0xFFF00000) | SECTION_BASE_BITS | attr))
      fail("section entry of the destination", got, attr, row);
  }

  uint32_t ctr;
  __asm__ volatile("mrc p15, 0, %0, c0, c0, 1" : "=r"(ctr));
  int eviction_row = row == 8 || row == 9 || row == 10 || row == 14 || row == 15;
  if (eviction_row && ctr == 0)
    put_str("expected limitation: this model reads the cache type register as 0, where the"
            " hardware has none and returns the main ID; the eviction flush then reads"
            " 1 KiB in 8-byte steps instead of 64 KiB in 32-byte steps (QEMU has no caches"
            " to evict)\n");
  changed = call_preserves(clean_invalidate_caches, 0x10000);
  if (changed & KEEP_FLUSH)
    fail("clean_invalidate_caches changed kept registers", changed, 0, row);
  // Same start address with bit 0 set, which selects the deferred form of the flush.
  changed = call_preserves(clean_invalidate_caches, 0x10000 | 1);
  if (changed & KEEP_FLUSH)
    fail("deferred clean_invalidate_caches changed kept registers", changed, 0, row);
  changed = call_preserves(turn_caches_off, dest);
  if (changed & KEEP_OFF)
    fail("turn_caches_off changed kept registers", changed, 0, row);
  uint32_t off = read_sctlr();
  put_str("sctlr off");
  put_hex(off);
  put_str("\n");
  if (off & 0x5)
    fail("MMU/protection unit or D-cache still on", off, 0, row);
  // Compared with the value after turn-on, not with before, since turn-on may itself have set the
  // I-cache bit.
  if ((off & (1u << 12)) != (on & (1u << 12)))
    fail("turn-off changed the I-cache enable", on, off, row);
}
