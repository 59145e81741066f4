// Stands in for the UEFI stub's entry until one is linked: the image link takes it only
// when no other library defines uefi_entry_point.
#include <stdint.h>

extern "C" uint32_t uefi_entry_point(void *, void *) {
  return 0x80000003u;  // EFI_UNSUPPORTED
}
