// quiesce_pci_bus_masters: drivers off the devices beyond bus 0 (VGA kept), bridges' mastering off.
#include "uefi/tree/pci_quiesce.h"

#include "efi.h"
#include "uefi/console/console.h"
#include "uefi/system_table.h"

namespace {

const EFI_GUID pci_io_guid = EFI_PCI_IO_PROTOCOL_GUID;

EFI_PCI_IO_PROTOCOL *pci_io_of(EFI_HANDLE handle) {
  void *iface = nullptr;
  if (system_table_ptr->BootServices->HandleProtocol(handle, &pci_io_guid, &iface) != EFI_SUCCESS)
    return nullptr;
  return static_cast<EFI_PCI_IO_PROTOCOL *>(iface);
}

bool read_config16(EFI_PCI_IO_PROTOCOL *pci, UINT32 offset, UINT16 *value) {
  return pci->Pci.Read(pci, EfiPciIoWidthUint16, offset, 1, value) == EFI_SUCCESS;
}

void disconnect_off_bus_zero(EFI_HANDLE handle) {
  EFI_PCI_IO_PROTOCOL *pci = pci_io_of(handle);
  if (!pci)
    return;
  UINTN segment, bus, device, function;
  if (pci->GetLocation(pci, &segment, &bus, &device, &function) != EFI_SUCCESS || bus == 0)
    return;
  UINT16 class_word;
  if (!read_config16(pci, PCI_CONFIG_CLASS_WORD, &class_word) ||
      class_word == PCI_CLASS_VGA_DISPLAY)
    return;
  system_table_ptr->BootServices->DisconnectController(handle, nullptr, nullptr);
}

void stop_bridge_mastering(EFI_HANDLE handle) {
  EFI_PCI_IO_PROTOCOL *pci = pci_io_of(handle);
  if (!pci)
    return;
  UINT16 class_word, command;
  if (!read_config16(pci, PCI_CONFIG_CLASS_WORD, &class_word) || class_word != PCI_CLASS_PCI_BRIDGE)
    return;
  if (!read_config16(pci, PCI_CONFIG_COMMAND, &command) || !(command & PCI_COMMAND_BUS_MASTER))
    return;
  command = static_cast<UINT16>(command & ~PCI_COMMAND_BUS_MASTER);
  if (pci->Pci.Write(pci, EfiPciIoWidthUint16, PCI_CONFIG_COMMAND, 1, &command) != EFI_SUCCESS)
    log_printf(LOG_ERROR "ERROR: Failed to disable PCI busmastering\n");
}

}  // namespace

void quiesce_pci_bus_masters() {
  EFI_BOOT_SERVICES *bs = system_table_ptr->BootServices;
  UINTN size = 0;
  EFI_STATUS st = bs->LocateHandle(ByProtocol, &pci_io_guid, nullptr, &size, nullptr);
  if (st == EFI_SUCCESS || st == EFI_NOT_FOUND)
    return;
  if (st != EFI_BUFFER_TOO_SMALL) {
    log_printf(LOG_ERROR "ERROR: Failed to locate PCI I/O handles'\n");
    return;
  }
  void *buffer;
  if (bs->AllocatePool(EfiLoaderData, size, &buffer) != EFI_SUCCESS) {
    log_printf(LOG_ERROR "ERROR: Failed to allocate memory for 'pci_handle'\n");
    return;
  }
  EFI_HANDLE *pci_handle = static_cast<EFI_HANDLE *>(buffer);
  if (bs->LocateHandle(ByProtocol, &pci_io_guid, nullptr, &size, pci_handle) != EFI_SUCCESS) {
    log_printf(LOG_ERROR "ERROR: Failed to locate PCI I/O handles'\n");
    bs->FreePool(buffer);
    return;
  }
  UINTN count = size / sizeof(EFI_HANDLE);
  for (UINTN i = 0; i < count; i++)
    disconnect_off_bus_zero(pci_handle[i]);
  for (UINTN i = 0; i < count; i++)
    stop_bridge_mastering(pci_handle[i]);
  bs->FreePool(buffer);
}
