// take_over_from_firmware: final memory map, callback and ExitBootServices, with one retry
// when the map key has gone stale.
#include "uefi/tree/kernel_tree.h"
#include "uefi/system_table.h"
#include "uefi/cmdline/cmdline.h"
#include "uefi/console/console.h"
#include "uefi/tree/pci_quiesce.h"

EFI_STATUS take_over_from_firmware(EFI_HANDLE image_handle, const memory_map_request *req,
                                   void *context, take_over_callback callback) {
  EFI_BOOT_SERVICES *bs = system_table_ptr->BootServices;
  if (opt_disable_early_pci_dma)
    quiesce_pci_bus_masters();  // its outcome does not matter

  EFI_STATUS status = fetch_memory_map(req);
  if (status != EFI_SUCCESS)
    return status;
  status = callback(req, context);
  if (status != EFI_SUCCESS) {
    bs->FreePool(*req->mmap);
    return status;
  }
  status = bs->ExitBootServices(image_handle, *req->map_key);
  if (status != EFI_INVALID_PARAMETER)
    return status;

  // Stale key: read the map again into the same buffer; a second refusal is final.
  *req->mmap_size = *req->buffer_size;
  status =
      bs->GetMemoryMap(req->mmap_size, *req->mmap, req->map_key, req->desc_size, req->desc_ver);
  if (status != EFI_SUCCESS)
    return status;
  status = callback(req, context);
  if (status != EFI_SUCCESS)
    return status;
  return bs->ExitBootServices(image_handle, *req->map_key);
}
