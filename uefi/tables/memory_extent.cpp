// memory_extent_end: the end of the memory-map range that holds an address.
#include "uefi/tables/memory_extent.h"

#include "uefi/memory/memory_map.h"
#include "uefi/system_table.h"

UINTN memory_extent_end(UINTN addr) {
  EFI_MEMORY_DESCRIPTOR *map;
  UINTN map_size, desc_size, buffer_size;
  memory_map_request req = {&map, &map_size, &desc_size, nullptr, nullptr, &buffer_size};
  if (fetch_memory_map(&req) != EFI_SUCCESS)
    return 0;
  UINTN end = 0;
  for (UINTN off = 0; desc_size != 0 && off + desc_size <= map_size; off += desc_size) {
    EFI_MEMORY_DESCRIPTOR *d = memory_descriptor_at(map, off);
    uint64_t start = d->PhysicalStart;
    uint64_t stop = start + d->NumberOfPages * EFI_PAGE_SIZE;
    if (addr >= start && addr < stop) {
      end = stop > static_cast<uint64_t>(UINTPTR_MAX) ? static_cast<UINTN>(UINTPTR_MAX)
                                                      : static_cast<UINTN>(stop);
      break;
    }
  }
  system_table_ptr->BootServices->FreePool(map);
  return end;
}
