// Semihosting output and failure reporting of the cache test harness.
#ifndef CACHE_HARNESS_IO_H
#define CACHE_HARNESS_IO_H
#include <stdint.h>

void put_str(const char *s);
void put_hex(uint32_t v);
// Prints "FAIL what: a b c" and counts the failure.
void fail(const char *what, uint32_t a, uint32_t b, uint32_t c);
extern int failure_count;

static inline uint32_t read_sctlr(void) {
  uint32_t v;
  __asm__ volatile("mrc p15, 0, %0, c1, c0, 0" : "=r"(v));
  return v;
}
static inline uint32_t read_midr(void) {
  uint32_t v;
  __asm__ volatile("mrc p15, 0, %0, c0, c0, 0" : "=r"(v));
  return v;
}
#endif
