// The exit callback: the runtime regions' virtual map and the memory-map properties in
// "/chosen", written in place between the final map read and ExitBootServices.
#include "uefi/tree/kernel_tree.h"
#include "byte_order.h"
#include "uefi/cmdline/cmdline.h"
#include "uefi/console/console.h"
#include "lib/fdt/libfdt.h"
#include "lib/runtime.h"

// In initialised data, like every stub global.
UINT64 runtime_virt_start = RUNTIME_VIRT_START_DEFAULT;
__attribute__((section(".data"))) UINT8 identity_runtime_map = 0;

namespace {
constexpr UINT64 SIZE_2M = 0x200000;
constexpr UINT64 SIZE_64K = 0x10000;
}  // namespace

bool build_runtime_virtual_map(EFI_MEMORY_DESCRIPTOR *map, UINTN map_size, UINTN desc_size,
                               EFI_MEMORY_DESCRIPTOR *runtime_descs, UINT32 *runtime_desc_count,
                               UINTN capacity) {
  UINT64 base = runtime_virt_start;
  for (UINTN off = 0; off < map_size; off += desc_size) {
    EFI_MEMORY_DESCRIPTOR *d = memory_descriptor_at(map, off);
    if (!(d->Attribute & EFI_MEMORY_RUNTIME))
      continue;
    d->VirtualStart = d->PhysicalStart;
    if (opt_novamap)
      continue;
    if (!identity_runtime_map) {
      UINT64 start = d->PhysicalStart & ~(SIZE_64K - 1);
      UINT64 size = d->PhysicalStart + d->NumberOfPages * EFI_PAGE_SIZE - start;
      UINT64 align =
          ((d->PhysicalStart & (SIZE_2M - 1)) == 0 && size >= SIZE_2M) ? SIZE_2M : SIZE_64K;
      base = (base + align - 1) & ~(align - 1);
      d->VirtualStart = base + (d->PhysicalStart & (SIZE_64K - 1));
      base += size;
    }
    UINTN used = static_cast<UINTN>(*runtime_desc_count) * desc_size;
    if (capacity < desc_size || used > capacity - desc_size)
      return false;
    memcpy(reinterpret_cast<UINT8 *>(runtime_descs) + used, d, desc_size);
    ++*runtime_desc_count;
  }
  return true;
}

EFI_STATUS final_memory_map_callback(const memory_map_request *req, void *context) {
  final_map_context *c = static_cast<final_map_context *>(context);
  *c->runtime_desc_count = 0;
  // A stride of 0 cannot be walked; more runtime descriptors than the buffer holds cannot
  // be copied: either way the exit is refused.
  if (*req->desc_size == 0)
    return EFI_LOAD_ERROR;
  if (!build_runtime_virtual_map(*req->mmap, *req->mmap_size, *req->desc_size, c->runtime_descs,
                                 c->runtime_desc_count, c->runtime_descs_size)) {
    log_printf(LOG_ERROR "ERROR: Too many runtime regions for the virtual map.\n");
    return EFI_LOAD_ERROR;
  }

  void *fdt = reinterpret_cast<void *>(c->tree_addr);
  int chosen = fdt_path_offset(fdt, "/chosen");
  if (chosen < 0)
    return EFI_LOAD_ERROR;
  UINT8 start[8], size[4], dsize[4], dver[4];
  store_be64(start, reinterpret_cast<UINTN>(*req->mmap));
  store_be32(size, static_cast<UINT32>(*req->mmap_size));
  store_be32(dsize, static_cast<UINT32>(*req->desc_size));
  store_be32(dver, *req->desc_ver);
  if (fdt_setprop_inplace(fdt, chosen, "vorel,uefi-mmap-start", start, sizeof(start)) != 0 ||
      fdt_setprop_inplace(fdt, chosen, "vorel,uefi-mmap-size", size, sizeof(size)) != 0 ||
      fdt_setprop_inplace(fdt, chosen, "vorel,uefi-mmap-desc-size", dsize, sizeof(dsize)) != 0 ||
      fdt_setprop_inplace(fdt, chosen, "vorel,uefi-mmap-desc-ver", dver, sizeof(dver)) != 0)
    return EFI_LOAD_ERROR;
  return EFI_SUCCESS;
}
