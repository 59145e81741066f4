// build_kernel_tree_and_take_over: the kernel's device tree, then the exit from boot services
// and the runtime map.
#include "uefi/tree/kernel_tree.h"
#include "byte_order.h"
#include "uefi/system_table.h"
#include "uefi/cmdline/cmdline.h"
#include "uefi/console/console.h"
#include "lib/fdt/libfdt.h"
#include "lib/runtime.h"

namespace {

// Fills the tree buffer from the old tree or as a new empty one; false on a construction
// error (its own message is printed here, the common one by the caller).
bool fill_tree(void *fdt, const void *old_tree, UINT32 old_tree_size) {
  if (!old_tree) {
    if (fdt_create_empty_tree(fdt, NEW_TREE_SIZE) != 0)
      return false;
    int root = fdt_path_offset(fdt, "/");
    UINT8 two[4];
    store_be32(two, 2);
    fdt_setprop(fdt, root, "#address-cells", two, sizeof(two));
    fdt_setprop(fdt, root, "#size-cells", two, sizeof(two));
    return true;
  }
  if (fdt_check_header(old_tree) != 0) {
    log_printf(LOG_ERROR "ERROR: Device Tree header not valid!\n");
    return false;
  }
  if (old_tree_size != 0 && old_tree_size < fdt_totalsize(old_tree)) {
    log_printf(LOG_ERROR "ERROR: Truncated device tree! foo!\n");
    return false;
  }
  return fdt_open_into(old_tree, fdt, NEW_TREE_SIZE) == 0;
}

bool set_u64(void *fdt, int node, const char *name, UINT64 value) {
  UINT8 bytes[8];
  store_be64(bytes, value);
  return fdt_setprop(fdt, node, name, bytes, sizeof(bytes)) == 0;
}

bool set_u32(void *fdt, int node, const char *name, UINT32 value) {
  UINT8 bytes[4];
  store_be32(bytes, value);
  return fdt_setprop(fdt, node, name, bytes, sizeof(bytes)) == 0;
}

// Empties the reservation map and writes "/chosen"; false on a construction error.
bool write_chosen(void *fdt, UINT64 initrd_addr, UINT64 initrd_size, const char *cmdline) {
  for (int n = fdt_num_mem_rsv(fdt) - 1; n >= 0; n--)
    fdt_del_mem_rsv(fdt, n);
  int chosen = fdt_subnode_offset(fdt, 0, "chosen");
  if (chosen < 0)
    chosen = fdt_add_subnode(fdt, 0, "chosen");
  if (chosen < 0)
    return false;
  if (cmdline && strlen(cmdline) != 0 &&
      fdt_setprop(fdt, chosen, "bootargs", cmdline, strlen(cmdline) + 1) != 0)
    return false;
  if (initrd_size != 0 && (!set_u64(fdt, chosen, "vorel,initrd-start", initrd_addr) ||
                           !set_u64(fdt, chosen, "vorel,initrd-end", initrd_addr + initrd_size)))
    return false;
  return set_u64(fdt, chosen, "vorel,uefi-system-table",
                 reinterpret_cast<UINTN>(system_table_ptr)) &&
         set_u64(fdt, chosen, "vorel,uefi-mmap-start", ~0ull) &&
         set_u32(fdt, chosen, "vorel,uefi-mmap-size", ~0u) &&
         set_u32(fdt, chosen, "vorel,uefi-mmap-desc-size", ~0u) &&
         set_u32(fdt, chosen, "vorel,uefi-mmap-desc-ver", ~0u);
}

// After a failed SetVirtualAddressMap the runtime regions keep no virtual address.
void clear_runtime_virtual_starts(EFI_MEMORY_DESCRIPTOR *map, UINTN map_size, UINTN desc_size) {
  for (UINTN off = 0; off < map_size; off += desc_size) {
    EFI_MEMORY_DESCRIPTOR *d = memory_descriptor_at(map, off);
    if (d->Attribute & EFI_MEMORY_RUNTIME)
      d->VirtualStart = 0;
  }
}

// Boot services are gone: only runtime services from here on. Unless "efi=novamap", the
// runtime regions get their virtual map; when the firmware refuses it they keep none.
void set_runtime_virtual_map(EFI_MEMORY_DESCRIPTOR *final_map, UINTN map_size, UINTN desc_size,
                             UINT32 desc_ver, EFI_MEMORY_DESCRIPTOR *runtime_descs,
                             UINT32 runtime_desc_count) {
  if (opt_novamap)
    return;
  EFI_STATUS status = system_table_ptr->RuntimeServices->SetVirtualAddressMap(
      runtime_desc_count * desc_size, desc_size, desc_ver, runtime_descs);
  if (status != EFI_SUCCESS)
    clear_runtime_virtual_starts(final_map, map_size, desc_size);
}

// Builds the kernel's tree in the pages at tree_addr, then leaves boot services; false, with
// its message printed, when either fails.
bool build_tree_and_exit(EFI_HANDLE image_handle, UINTN tree_addr, const memory_map_request *req,
                         final_map_context *context, UINT64 initrd_addr, UINT64 initrd_size,
                         const char *cmdline, const void *old_tree, UINT32 old_tree_size) {
  void *fdt = reinterpret_cast<void *>(tree_addr);
  if (!fill_tree(fdt, old_tree, old_tree_size) ||
      !write_chosen(fdt, initrd_addr, initrd_size, cmdline)) {
    log_printf(LOG_ERROR "ERROR: Unable to construct new device tree.\n");
    return false;
  }
  fdt_pack(fdt);
  if (take_over_from_firmware(image_handle, req, context, final_memory_map_callback) !=
      EFI_SUCCESS) {
    log_printf(LOG_ERROR "ERROR: Exit boot services failed.\n");
    return false;
  }
  return true;
}

}  // namespace

EFI_STATUS build_kernel_tree_and_take_over(EFI_HANDLE image_handle, UINTN *tree_out,
                                           UINT64 initrd_addr, UINT64 initrd_size,
                                           const char *cmdline, const void *old_tree,
                                           UINT32 old_tree_size) {
  EFI_BOOT_SERVICES *bs = system_table_ptr->BootServices;
  EFI_MEMORY_DESCRIPTOR *runtime_descs = nullptr, *final_map = nullptr;
  UINTN map_size = 0, desc_size = 0, map_key = 0, buffer_size = 0;
  UINT32 desc_ver = 0;
  memory_map_request req = {&runtime_descs, &map_size, &desc_size,
                            &desc_ver,      &map_key,  &buffer_size};

  EFI_STATUS status = fetch_memory_map(&req);
  if (status != EFI_SUCCESS) {
    log_printf(LOG_ERROR "ERROR: Unable to retrieve UEFI memory map.\n");
    return status;
  }
  // The first map's buffer takes the runtime descriptors; the final map gets its own.
  UINTN runtime_descs_size = buffer_size;
  log_printf(LOG_INFO "Exiting boot services...\n");
  req.mmap = &final_map;

  // Until boot services are left, the runtime descriptors' buffer and the tree's pages are
  // the stub's to free again; every failure below frees them here.
  UINT32 runtime_desc_count = 0;
  if (alloc_pages_below(NEW_TREE_SIZE, tree_out, 0xFFFFFFFF) != EFI_SUCCESS) {
    log_printf(LOG_ERROR "ERROR: Unable to allocate memory for new device tree.\n");
  } else {
    final_map_context context = {runtime_descs, &runtime_desc_count, *tree_out, runtime_descs_size};
    if (build_tree_and_exit(image_handle, *tree_out, &req, &context, initrd_addr, initrd_size,
                            cmdline, old_tree, old_tree_size)) {
      set_runtime_virtual_map(final_map, map_size, desc_size, desc_ver, runtime_descs,
                              runtime_desc_count);
      return EFI_SUCCESS;
    }
    free_page_range(NEW_TREE_SIZE, *tree_out);
  }
  bs->FreePool(runtime_descs);
  return EFI_LOAD_ERROR;
}
