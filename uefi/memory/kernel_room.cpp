// kernel_room_needed: the bytes from the region's start that the kernel occupies.
#include "uefi/memory/kernel_region.h"
#include "image_info.h"

UINT64 kernel_room_needed() {
  return static_cast<UINT64>(KERNEL_LOAD_OFFSET - KERNEL_REGION_OFFSET) +
         image_decompressed_size() + image_kernel_zero_init_size();
}
