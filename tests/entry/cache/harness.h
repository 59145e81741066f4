// The cache routines under test and the shims that call them (harness_start.S).
#ifndef CACHE_HARNESS_H
#define CACHE_HARNESS_H
#include <stdint.h>

uint32_t call_build_table(uint32_t dest, uint32_t attr, const void *routine);
uint32_t call_row_for_midr(uint32_t midr);
uint32_t call_turn_on(uint32_t dest);
void call_turn_off(void);
void call_flush(uint32_t start, uint32_t end, uint32_t deferred);
void call_eviction(uint32_t midr, uint32_t deferred);
uint32_t call_preserves(void (*entry)(void), uint32_t r4_value);
// What each entry point keeps, as bits of call_preserves' result (rn = bit n, sp = bit 13).
#define KEEP_ON ((1u << 4) | (1u << 5) | (1u << 7) | (1u << 8) | (1u << 13))
#define KEEP_OFF (0xF0u | (1u << 8) | (1u << 10) | (1u << 11) | (1u << 13))
#define KEEP_FLUSH (0xF0u | (1u << 8) | (1u << 13))
// A marker the gdb side of the test breaks on: r0 = case number.
void harness_mark(uint32_t n);

#define R(name) extern void name(void)
R(turn_caches_on);
R(turn_caches_off);
R(clean_invalidate_caches);
R(build_section_page_table);
R(cache_table_search);
R(turn_caches_on_classic);
R(turn_caches_on_v6);
R(turn_caches_on_v7);
R(turn_caches_on_faraday);
R(turn_caches_on_mpu94x);
R(turn_caches_on_mpu74x);
R(turn_caches_off_classic);
R(turn_caches_off_v7);
R(turn_caches_off_mpu94x);
R(turn_caches_off_mpu74x);
R(clean_invalidate_v7);
R(clean_invalidate_v6);
R(clean_invalidate_test_loop);
R(clean_invalidate_by_eviction);
R(clean_invalidate_faraday);
R(clean_invalidate_mpu94x);
R(clean_invalidate_mpu74x);
#undef R
extern const uint32_t cpu_cache_table[];
extern const char __cache_code_start[], __cache_code_end[];

void check_section_tables(void);
void check_rows(void);
void check_v7_mmu(void);
void check_v7_flush_ranges(void);
void check_v7_without_mmu(void);
void check_on_cpu(void);
__attribute__((noreturn)) void harness_exit(uint32_t code);
#endif
