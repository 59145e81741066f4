// Benchmark builds only: marks the firmware's call of the stub ("@S") and the stub's call of
// the boot path's re-entry ("@R") on the semihosting console with the 64-bit virtual
// counter, "@<mark> <count>\n". The image's own entry and re-entry call are renamed in a
// copy of the stub's library (stub_entry_measured, stub_reentry_measured) so that these
// wrappers sit between them.
#include <stdint.h>

extern "C" uint32_t stub_entry_measured(void *image_handle, void *system_table);
extern "C" [[noreturn]] void enter_boot_path_from_uefi(uintptr_t dest, uintptr_t tree,
                                                       uint32_t size);

namespace {
void stamp(char mark) {
  uint32_t lo, hi;
  __asm__ volatile("isb\n\tmrrc p15, 1, %0, %1, c14" : "=r"(lo), "=r"(hi));  // CNTVCT
  static const char hex[] = "0123456789abcdef";
  char line[24];
  int n = 0;
  line[n++] = '@';
  line[n++] = mark;
  line[n++] = ' ';
  for (int shift = 28; shift >= 0; shift -= 4)
    line[n++] = hex[(hi >> shift) & 15];
  for (int shift = 28; shift >= 0; shift -= 4)
    line[n++] = hex[(lo >> shift) & 15];
  line[n++] = '\n';
  line[n] = '\0';
  register int op __asm__("r0") = 0x04;  // SYS_WRITE0
  register const char *arg __asm__("r1") = line;
  __asm__ volatile("svc 0x123456" : "+r"(op) : "r"(arg) : "memory", "lr");
}
}  // namespace

extern "C" uint32_t uefi_entry_point(void *image_handle, void *system_table) {
  stamp('S');
  return stub_entry_measured(image_handle, system_table);
}

extern "C" [[noreturn]] void stub_reentry_measured(uintptr_t dest, uintptr_t tree, uint32_t size) {
  stamp('R');
  enter_boot_path_from_uefi(dest, tree, size);
}
