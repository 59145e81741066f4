/*
 * Sends text to the host through semihosting calls and counts failures; put_hex and fail build on
 * put_str, which makes one call per string.
 */
#include "harness_io.h"

int failure_count;

static void semihost(uint32_t op, const void *arg) {
  register uint32_t r0 __asm__("r0") = op;
  register const void *r1 __asm__("r1") = arg;
  __asm__ volatile("svc 0x123456" : "+r"(r0) : "r"(r1) : "memory");
}

void put_str(const char *s) { semihost(0x04, s); }  // SYS_WRITE0

void put_hex(uint32_t v) {
  char buf[12];
  buf[0] = ' ';
  buf[1] = '0';
  buf[2] = 'x';
  // Highest digit first: i = 0 shifts by 28, i = 7 by 0.
  for (int i = 0; i < 8; i++)
    buf[3 + i] = "0123456789abcdef"[(v >> (28 - 4 * i)) & 0xF];
  buf[11] = 0;
  put_str(buf);
}

void fail(const char *what, uint32_t a, uint32_t b, uint32_t c) {
  failure_count++;
  put_str("FAIL ");
  put_str(what);
  put_str(":");
  put_hex(a);
  put_hex(b);
  put_hex(c);
  put_str("\n");
}
