// Cache harness: one build per board (HARNESS_NO_MMU for the row-18 core without an MMU).
#include "harness.h"
#include "harness_io.h"

__attribute__((noinline)) void harness_mark(uint32_t n) { __asm__ volatile("" : : "r"(n)); }

int harness_main(void) {
	put_str("cache harness, MIDR");
	put_hex(read_midr());
	put_str("\n");
#ifdef HARNESS_NO_MMU
	check_v7_without_mmu();
#else
	check_rows();
	check_section_tables();
	check_v7_mmu();
	check_v7_flush_ranges();
#endif
	put_str(failure_count ? "cache harness: FAILED\n" : "cache harness: passed\n");
	return failure_count ? 1 : 0;
}
