// Cleanup chains of the boot sequence: each releases what the steps before the failed one
// hold, in reverse order, and hands the failing status back.
#include "uefi/boot_state.h"
#include "uefi/system_table.h"
#include "uefi/memory/memory_map.h"
#include "uefi/display/display_info.h"

EFI_STATUS cleanup_after_options(boot_state *s, EFI_STATUS status) {
  system_table_ptr->BootServices->FreePool(s->cmdline);
  return status;
}

EFI_STATUS cleanup_after_region(boot_state *s, EFI_STATUS status) {
  drop_display_info_table(s->display_info);
  return cleanup_after_options(s, status);
}

EFI_STATUS cleanup_after_source_tree(boot_state *s, EFI_STATUS status) {
  free_page_range(s->image_size, s->image_addr);
  free_page_range(s->reserve_size, s->reserve_addr);
  return cleanup_after_region(s, status);
}

EFI_STATUS cleanup_after_handover(boot_state *s, EFI_STATUS status) {
  free_page_range(s->initrd_size, s->initrd_addr);
  // Only a tree the stub loaded itself is freed; the firmware's belongs to the firmware.
  if (s->fdt_from_file)
    free_page_range(s->fdt_size, s->fdt_addr);
  return cleanup_after_source_tree(s, status);
}
