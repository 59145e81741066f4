// Whole-page allocation below a limit, and release of the pages covering a byte range.
#include "uefi/memory/memory_map.h"
#include "uefi/system_table.h"

EFI_STATUS alloc_pages_below(UINTN size, UINTN *addr, UINTN max) {
  // Sizes past the last whole 32-bit page would round to 0 pages; nothing that large fits
  // below 4 GiB anyway.
  if (size > PAGE_ROUND_MAX)
    return EFI_OUT_OF_RESOURCES;
  UINTN pages = page_count(size);
  // The limit is a 32-bit address: 0xFFFFFFFF keeps the pages below 4 GiB.
  UINT32 highest = page_round_down(static_cast<UINT32>(max) + 1) - 1;
  EFI_PHYSICAL_ADDRESS where = highest;
  EFI_STATUS status = system_table_ptr->BootServices->AllocatePages(AllocateMaxAddress,
                                                                    EfiLoaderData, pages, &where);
  if (status == EFI_SUCCESS)
    *addr = static_cast<UINTN>(where);
  return status;
}

void free_page_range(UINTN size, UINTN addr) {
  if (size == 0)
    return;
  UINTN pages = page_count(size);
  system_table_ptr->BootServices->FreePages(static_cast<EFI_PHYSICAL_ADDRESS>(addr), pages);
}
