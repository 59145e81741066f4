// request_initrd_from_loader: the initrd through LoadFile2 on the initrd media path.
#include "uefi/loaders/initrd.h"

#include "uefi/console/console.h"
#include "uefi/memory/memory_map.h"
#include "uefi/system_table.h"

namespace {

const EFI_GUID load_file2_guid = EFI_LOAD_FILE2_PROTOCOL_GUID;

}  // namespace

const uint8_t initrd_media_path[24] __attribute__((aligned(4))) = {
    0x04, 0x03, 0x14, 0x00, 0x27, 0xe4, 0x68, 0x55, 0xfc, 0x68, 0x3d, 0x4f,
    0xac, 0x74, 0xca, 0x55, 0x52, 0x31, 0xcc, 0x68, 0x7f, 0xff, 0x04, 0x00,
};

namespace {

EFI_STATUS no_initrd(UINTN *addr_out, UINTN *size_out) {
  *addr_out = 0;
  *size_out = 0;
  return EFI_SUCCESS;
}

}  // namespace

// The loaded image and the soft limit play no part: the initrd comes from the media path,
// wholly below the hard limit.
EFI_STATUS request_initrd_from_loader(EFI_LOADED_IMAGE_PROTOCOL *, UINTN *addr_out, UINTN *size_out,
                                      UINTN, UINTN hard_limit) {
  if (!addr_out || !size_out)
    return EFI_INVALID_PARAMETER;
  EFI_BOOT_SERVICES *bs = system_table_ptr->BootServices;

  EFI_DEVICE_PATH_PROTOCOL *remainder = const_cast<EFI_DEVICE_PATH_PROTOCOL *>(
      reinterpret_cast<const EFI_DEVICE_PATH_PROTOCOL *>(initrd_media_path));
  EFI_HANDLE handle;
  EFI_STATUS st = bs->LocateDevicePath(&load_file2_guid, &remainder, &handle);
  if (st == EFI_NOT_FOUND)
    return no_initrd(addr_out, size_out);
  if (st != EFI_SUCCESS)
    return st;
  void *iface;
  st = bs->HandleProtocol(handle, &load_file2_guid, &iface);
  if (st == EFI_NOT_FOUND)
    return no_initrd(addr_out, size_out);
  if (st != EFI_SUCCESS)
    return st;
  EFI_LOAD_FILE2_PROTOCOL *load_file = static_cast<EFI_LOAD_FILE2_PROTOCOL *>(iface);

  UINTN size = 0;
  if (load_file->LoadFile(load_file, remainder, 0, &size, nullptr) != EFI_BUFFER_TOO_SMALL)
    return EFI_LOAD_ERROR;
  UINTN query_size = size;
  UINTN addr;
  st = alloc_pages_below(query_size, &addr, hard_limit);
  if (st == EFI_NOT_FOUND)
    return no_initrd(addr_out, size_out);
  if (st != EFI_SUCCESS)
    return st;
  // A load that claims more bytes than the pages hold is refused: the range would reach
  // into memory that is not the initrd's.
  UINTN held = page_round_up(query_size);
  if (load_file->LoadFile(load_file, remainder, 0, &size, reinterpret_cast<void *>(addr)) !=
          EFI_SUCCESS ||
      size > held) {
    free_page_range(query_size, addr);
    return EFI_LOAD_ERROR;
  }
  // Pages past the loaded bytes go back, so that the pages covering the reported size are
  // exactly the ones held.
  UINTN used = page_round_up(size);
  if (used < held)
    free_page_range(held - used, addr + used);
  *addr_out = addr;
  *size_out = size;
  log_printf(LOG_INFO "Loaded initrd from VOREL_EFI_INITRD_MEDIA_GUID device path\n");
  return EFI_SUCCESS;
}
