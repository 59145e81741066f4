// The entry's working state across the boot sequence and its cleanup chains.
#pragma once
#include <efi.h>
#include "uefi/display/display_info.h"

struct boot_state {
  EFI_HANDLE image_handle;
  EFI_LOADED_IMAGE_PROTOCOL *loaded_image;
  char *cmdline;
  int cmdline_size;
  display_info_record *display_info;  // or null
  UINTN image_addr, image_size;
  UINTN reserve_addr, reserve_size;
  UINTN fdt_addr;  // source tree: a "dtb=" file, the firmware's, or 0
  UINT32 fdt_size;
  bool fdt_from_file;  // fdt_addr is pages the file loader filled
  UINTN initrd_addr, initrd_size;
  UINTN new_fdt_addr;  // the tree built for the kernel
};

// Each releases what the steps before the failed one hold, newest first, and returns the
// failing status.
// The options failed: the command line.
EFI_STATUS cleanup_after_options(boot_state *s, EFI_STATUS status);
// The kernel region failed: the display table, then as above.
EFI_STATUS cleanup_after_region(boot_state *s, EFI_STATUS status);
// The source tree failed: the kernel region's pages, then as above.
EFI_STATUS cleanup_after_source_tree(boot_state *s, EFI_STATUS status);
// The kernel's tree or the exit failed: the initrd and a loaded "dtb=" file, then as above.
EFI_STATUS cleanup_after_handover(boot_state *s, EFI_STATUS status);
