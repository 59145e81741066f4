// The entry's working state across the boot sequence and its cleanup chains.
#pragma once
#include <efi.h>

struct boot_state {
  EFI_HANDLE image_handle;
  EFI_LOADED_IMAGE_PROTOCOL *loaded_image;
  char *cmdline;
  int cmdline_size;
  void *display_info;          // display_info_record, or null
  UINTN image_addr, image_size;
  UINTN reserve_addr, reserve_size;
  UINTN fdt_addr;              // source tree: a "dtb=" file, the firmware's, or 0
  UINT32 fdt_size;
  bool fdt_from_file;          // fdt_addr is pages the file loader filled
  UINTN initrd_addr, initrd_size;
  UINTN new_fdt_addr;          // the tree built for the kernel
};

// Release what the failed step's predecessors hold and return its status.
EFI_STATUS cleanup_after_options(boot_state *s, EFI_STATUS status);      // C1
EFI_STATUS cleanup_after_region(boot_state *s, EFI_STATUS status);       // C2
EFI_STATUS cleanup_after_source_tree(boot_state *s, EFI_STATUS status);  // C3
EFI_STATUS cleanup_after_handover(boot_state *s, EFI_STATUS status);     // C4
