// fatal_halt and the fatal reports: the boot path's only error exit.
#include "image_decompress.h"

extern "C" void fatal_halt(const char *message) {
  emit_text("\n\n");
  emit_text(message);
  emit_text("\n\n -- System halted");
  // Spin on one instruction; no processor state is touched.
  for (;;)
    __asm__ volatile("" ::: "memory");
}

extern "C" void report_div_by_zero(void) { fatal_halt("Attempting division by 0!"); }

extern "C" void report_stack_corruption(void) {
  fatal_halt("stack-protector: Kernel stack is corrupted\n");
}

extern "C" void report_buffer_overflow(const char *) { fatal_halt("detected buffer overflow"); }

extern "C" void report_bad_size_word(void) { fatal_halt(XZ_CORRUPT_MESSAGE); }

#ifdef VOREL_IMAGE
// The compiler's stack-protector check lands here.
extern "C" __attribute__((noreturn)) void __stack_chk_fail(void) { report_stack_corruption(); }
#endif
