// reserve_kernel_region: the kernel's destination in memory claimed from the firmware.
#include "uefi/memory/kernel_region.h"
#include "uefi/memory/memory_map.h"
#include "uefi/system_table.h"
#include "uefi/console/console.h"

UINT64 kernel_region_size(UINT64 room) {
  UINT64 size = page_round_up(room);
  return size > KERNEL_REGION_MIN_SIZE ? size : KERNEL_REGION_MIN_SIZE;
}

EFI_STATUS reserve_kernel_region(UINTN *image_addr, UINTN *image_size, UINTN *reserve_addr,
                                 UINTN *reserve_size, EFI_LOADED_IMAGE_PROTOCOL *) {
  // The region is sized for the kernel it will hold; the extra 2 MiB leave room to align.
  UINT64 region = kernel_region_size(kernel_room_needed());
  UINT64 alloc_size = region + KERNEL_BASE_ALIGN;
  UINTN base = 0;
  EFI_STATUS status = alloc_size <= 0xFFFFFFFFull ? alloc_lowest_fit(static_cast<UINTN>(alloc_size),
                                                                     EFI_PAGE_SIZE, &base, 0)
                                                  : EFI_OUT_OF_RESOURCES;
  if (status != EFI_SUCCESS) {
    log_printf(LOG_ERROR "ERROR: Unable to allocate memory for uncompressed kernel.\n");
    return status;
  }

  UINTN offset = base & (KERNEL_BASE_ALIGN - 1);
  UINTN kernel_base = base - offset;
  if (offset > KERNEL_BASE_SLACK) {
    kernel_base += KERNEL_BASE_ALIGN;
    log_printf(LOG_INFO "Free memory starts at 0x%lx, setting kernel_base to 0x%lx\n",
               static_cast<unsigned long>(base), static_cast<unsigned long>(kernel_base));
  }
  UINTN region_addr = kernel_base + KERNEL_REGION_OFFSET;
  UINTN region_size = static_cast<UINTN>(region);
  *reserve_addr = region_addr;
  *reserve_size = region_size;

  EFI_BOOT_SERVICES *bs = system_table_ptr->BootServices;
  if (region_addr > base)
    bs->FreePages(base, (region_addr - base) / EFI_PAGE_SIZE);
  bs->FreePages(static_cast<EFI_PHYSICAL_ADDRESS>(region_addr) + region_size,
                (base + KERNEL_BASE_ALIGN - region_addr) / EFI_PAGE_SIZE);

  *image_addr = kernel_base + KERNEL_LOAD_OFFSET;
  *image_size = 0;
  log_printf(LOG_DEBUG "DEBUG: image addr == 0x%lx, reserve_addr == 0x%lx\n",
             static_cast<unsigned long>(*image_addr), static_cast<unsigned long>(region_addr));
  return EFI_SUCCESS;
}
