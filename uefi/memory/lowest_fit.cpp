// Allocation at the first fitting place of the memory map, and moving an image there.
#include "uefi/memory/memory_map.h"
#include "uefi/system_table.h"
#include "uefi/console/console.h"
#include "lib/runtime.h"

namespace {
// Every address the stub keeps is 32-bit: a block must end at or below 4 GiB.
constexpr UINT64 ADDRESS_LIMIT = 0x100000000ull;
}  // namespace

EFI_STATUS alloc_lowest_fit(UINTN size, UINTN align, UINTN *addr, UINTN min) {
  EFI_MEMORY_DESCRIPTOR *map = nullptr;
  UINTN map_size = 0, desc_size = 0, buffer_size = 0;
  memory_map_request req = {&map, &map_size, &desc_size, nullptr, nullptr, &buffer_size};
  EFI_STATUS status = fetch_memory_map(&req);
  if (status != EFI_SUCCESS)
    return status;

  if (align < EFI_PAGE_SIZE)
    align = EFI_PAGE_SIZE;
  UINT64 rounded = page_round_up(static_cast<UINT64>(size));
  UINTN pages = static_cast<UINTN>(rounded / EFI_PAGE_SIZE);
  UINTN count = map_size / desc_size;
  bool found = false;
  for (UINTN i = 0; i < count && !found; i++) {
    EFI_MEMORY_DESCRIPTOR *d = memory_descriptor_at(map, i * desc_size);
    if (d->Type != EfiConventionalMemory)
      continue;
    if (static_cast<UINT32>(d->Attribute) & EFI_MEMORY_HOT_PLUGGABLE)
      continue;
    if (d->NumberOfPages < pages)
      continue;
    UINT64 start = d->PhysicalStart > min ? d->PhysicalStart : static_cast<UINT64>(min);
    UINT64 candidate = ((start - 1) | (static_cast<UINT64>(align) - 1)) + 1;
    if (candidate + rounded > d->PhysicalStart + d->NumberOfPages * EFI_PAGE_SIZE)
      continue;
    if (candidate + rounded > ADDRESS_LIMIT)
      continue;
    EFI_PHYSICAL_ADDRESS where = candidate;
    if (system_table_ptr->BootServices->AllocatePages(AllocateAddress, EfiLoaderData, pages,
                                                      &where) == EFI_SUCCESS) {
      *addr = static_cast<UINTN>(candidate);
      found = true;
    }
  }
  system_table_ptr->BootServices->FreePool(map);
  return found ? EFI_SUCCESS : EFI_NOT_FOUND;
}

EFI_STATUS move_image_to_fit(UINTN *image_addr, UINTN image_size, UINTN alloc_size,
                             UINTN preferred_addr, UINTN align, UINTN min) {
  if (!image_addr || image_size == 0 || alloc_size == 0 || image_size > alloc_size)
    return EFI_INVALID_PARAMETER;
  UINTN pages = page_count(alloc_size);
  EFI_PHYSICAL_ADDRESS where = preferred_addr;
  UINTN new_addr = preferred_addr;
  EFI_STATUS status =
      system_table_ptr->BootServices->AllocatePages(AllocateAddress, EfiLoaderData, pages, &where);
  if (status != EFI_SUCCESS) {
    status = alloc_lowest_fit(alloc_size, align, &new_addr, min);
    if (status != EFI_SUCCESS) {
      log_printf(LOG_ERROR "ERROR: Failed to allocate usable memory for kernel.\n");
      return status;
    }
  }
  memcpy(reinterpret_cast<void *>(new_addr), reinterpret_cast<const void *>(*image_addr),
         image_size);
  *image_addr = new_addr;
  return EFI_SUCCESS;
}
