// Test builds only: the boot path's characters go to the semihosting console
// (SYS_WRITEC), so that a test can read what fatal_halt said.
#include "image_decompress.h"

extern "C" void emit_char(char c) {
  register int op __asm__("r0") = 0x03;  // SYS_WRITEC
  register const char *arg __asm__("r1") = &c;
  __asm__ volatile("svc 0x123456" : "+r"(op) : "r"(arg) : "memory", "lr");
}
