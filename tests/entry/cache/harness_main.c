// Cache harness: one build per use. Default: Cortex-A15 with 3 GiB (rows, section tables,
// ARMv7 routines); HARNESS_NO_MMU: a row-18 core without an MMU; HARNESS_ON_CPU: whatever
// processor QEMU models, at RAM address 0.
#include "harness.h"
#include "harness_io.h"

__attribute__((noinline)) void harness_mark(uint32_t n) { __asm__ volatile("" : : "r"(n)); }

int harness_main(void) {
  put_str("cache harness, MIDR");
  put_hex(read_midr());
  put_str("\n");
#if defined(HARNESS_NO_MMU)
  check_v7_without_mmu();
#elif defined(HARNESS_ON_CPU)
  check_on_cpu();
#else
  check_rows();
  check_section_tables();
  check_v7_mmu();
  check_v7_flush_ranges();
  harness_mark(100);  // the gdb side traces every routine's CP15 accesses here
#endif
  put_str(failure_count ? "cache harness: FAILED\n" : "cache harness: passed\n");
  return failure_count ? 1 : 0;
}
