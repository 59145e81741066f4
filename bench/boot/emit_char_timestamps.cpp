// Benchmark builds only: every character of the boot path's messages goes to the
// semihosting console with the virtual counter at that moment: "@<char in hex> <count>\n".
#include <stdint.h>

extern "C" void emit_char(char c) {
  uint32_t lo, hi;
  __asm__ volatile("mrrc p15, 1, %0, %1, c14" : "=r"(lo), "=r"(hi));  // CNTVCT
  static const char hex[] = "0123456789abcdef";
  char line[24];
  int n = 0;
  line[n++] = '@';
  line[n++] = hex[(c >> 4) & 15];
  line[n++] = hex[c & 15];
  line[n++] = ' ';
  for (int shift = 28; shift >= 0; shift -= 4)
    line[n++] = hex[(lo >> shift) & 15];
  line[n++] = '\n';
  line[n] = '\0';
  register int op __asm__("r0") = 0x04;  // SYS_WRITE0
  register const char *arg __asm__("r1") = line;
  __asm__ volatile("svc 0x123456" : "+r"(op) : "r"(arg) : "memory", "lr");
}
