// fetch_memory_map: the firmware's memory map in a pool buffer with spare room.
#include "uefi/memory/memory_map.h"
#include "uefi/system_table.h"

EFI_STATUS fetch_memory_map(const memory_map_request *req) {
  EFI_BOOT_SERVICES *bs = system_table_ptr->BootServices;
  *req->desc_size = sizeof(EFI_MEMORY_DESCRIPTOR);
  *req->mmap_size = MAP_INITIAL_DESCS * *req->desc_size;
  *req->buffer_size = *req->mmap_size;
  for (;;) {
    void *buffer = nullptr;
    EFI_STATUS status = bs->AllocatePool(EfiLoaderData, *req->mmap_size, &buffer);
    if (status != EFI_SUCCESS)
      return status;
    UINTN key = 0;
    UINT32 version = 0;
    *req->desc_size = 0;
    status = bs->GetMemoryMap(req->mmap_size, static_cast<EFI_MEMORY_DESCRIPTOR *>(buffer), &key,
                              req->desc_size, &version);
    if (status == EFI_BUFFER_TOO_SMALL) {
      bs->FreePool(buffer);
      *req->mmap_size += MAP_SPARE_DESCS * *req->desc_size;
      *req->buffer_size = *req->mmap_size;
      continue;
    }
    if (status != EFI_SUCCESS) {
      bs->FreePool(buffer);
      return status;
    }
    // A map without a stride cannot be walked.
    if (*req->desc_size == 0) {
      bs->FreePool(buffer);
      return EFI_DEVICE_ERROR;
    }
    if ((*req->buffer_size - *req->mmap_size) / *req->desc_size < MAP_SPARE_DESCS) {
      bs->FreePool(buffer);
      *req->mmap_size += MAP_SPARE_DESCS * *req->desc_size;
      *req->buffer_size = *req->mmap_size;
      continue;
    }
    if (req->map_key)
      *req->map_key = key;
    if (req->desc_ver)
      *req->desc_ver = version;
    *req->mmap = static_cast<EFI_MEMORY_DESCRIPTOR *>(buffer);
    return EFI_SUCCESS;
  }
}
