// PCI devices: EFI_PCI_IO_PROTOCOL handles with a location and a 256-byte configuration
// space. Failures per device below, or "PciIo.GetLocation", "PciIo.Pci.Read" and
// "PciIo.Pci.Write" through Firmware::fail_call.
#pragma once

#include <vector>

#include "efi.h"

namespace sim {

// Models one PCI device as a protocol instance on a handle, with static callbacks that the
// firmware interface can hold as plain function pointers. The fail_ setters store one status each
// for location, reads and writes, and these start as EFI_SUCCESS. Copying is deleted, since a
// member-wise copy would carry over the handle and the owner pointer of the source object.
class PciDevice {
public:
  PciDevice(UINTN bus, UINT16 class_word, UINT16 command);
  ~PciDevice();
  PciDevice(const PciDevice &) = delete;
  PciDevice &operator=(const PciDevice &) = delete;

  EFI_HANDLE handle() const { return handle_; }
  UINT16 command() const;
  UINT16 config16(UINT32 offset) const;
  void fail_location(EFI_STATUS s) { location_status_ = s; }
  void fail_reads(EFI_STATUS s) { read_status_ = s; }
  void fail_writes(EFI_STATUS s) { write_status_ = s; }
  unsigned writes() const { return writes_; }

private:
  static EFI_STATUS EFIAPI get_location(EFI_PCI_IO_PROTOCOL *, UINTN *, UINTN *, UINTN *, UINTN *);
  static EFI_STATUS EFIAPI config_read(EFI_PCI_IO_PROTOCOL *, EFI_PCI_IO_PROTOCOL_WIDTH, UINT32,
                                       UINTN, void *);
  static EFI_STATUS EFIAPI config_write(EFI_PCI_IO_PROTOCOL *, EFI_PCI_IO_PROTOCOL_WIDTH, UINT32,
                                        UINTN, void *);
  static EFI_STATUS access(PciDevice *d, EFI_PCI_IO_PROTOCOL_WIDTH w, UINT32 off, UINTN count,
                           void *buffer, bool write);

  // With proto as the first member, a pointer to it is also a pointer to the Proto, so a callback
  // given just the protocol pointer can reach owner.
  struct Proto {
    EFI_PCI_IO_PROTOCOL proto;
    PciDevice *owner;
  } proto_{};
  EFI_HANDLE handle_ = nullptr;
  UINTN bus_;
  uint8_t config_[256] = {};
  EFI_STATUS location_status_ = EFI_SUCCESS;
  EFI_STATUS read_status_ = EFI_SUCCESS;
  EFI_STATUS write_status_ = EFI_SUCCESS;
  unsigned writes_ = 0;
};

}  // namespace sim
