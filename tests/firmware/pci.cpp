// PCI I/O handles with configuration space.
#include <cstring>

#include "tests/firmware/sim_firmware.h"
#include "tests/firmware/sim_pci.h"

namespace sim {

// Simulates a PCI device as a PCI I/O protocol on its own handle, backed by a byte array for
// configuration space. The constructor stores the command and class words and installs the
// protocol; the destructor uninstalls it. The protocol functions recover the device through the
// owner field, return a preset failure status if there is one, and otherwise answer from the
// object. Reads and writes share access(), which does the bounds checks.
PciDevice::PciDevice(UINTN bus, UINT16 class_word, UINT16 command) : bus_(bus) {
  proto_.proto.GetLocation = get_location;
  proto_.proto.Pci.Read = config_read;
  proto_.proto.Pci.Write = config_write;
  proto_.owner = this;
  memcpy(config_ + 0x04, &command, 2);
  // Offset 0x0a holds the subclass and 0x0b the base class, so on a little-endian host 0x0300
  // stores 0x00, then 0x03.
  memcpy(config_ + 0x0a, &class_word, 2);
  const EFI_GUID guid = EFI_PCI_IO_PROTOCOL_GUID;
  Firmware::current().handles().install(&handle_, guid, &proto_.proto);
}

PciDevice::~PciDevice() {
  if (!Firmware::exists())
    return;
  const EFI_GUID guid = EFI_PCI_IO_PROTOCOL_GUID;
  Firmware::current().handles().uninstall(handle_, guid, &proto_.proto);
}

// The offset is not checked: offset + 2 must stay within config_. memcpy avoids an unaligned
// 16-bit load.
UINT16 PciDevice::config16(UINT32 offset) const {
  UINT16 v;
  memcpy(&v, config_ + offset, 2);
  return v;
}

UINT16 PciDevice::command() const { return config16(0x04); }

EFI_STATUS EFIAPI PciDevice::get_location(EFI_PCI_IO_PROTOCOL *self, UINTN *segment, UINTN *bus,
                                          UINTN *device, UINTN *function) {
  SIM_ENTER("PciIo.GetLocation");
  PciDevice *d = reinterpret_cast<Proto *>(self)->owner;
  // The preset status wins over argument checks, so null pointers do not matter when it is a
  // failure.
  if (d->location_status_ != EFI_SUCCESS)
    return d->location_status_;
  if (!segment || !bus || !device || !function)
    return EFI_INVALID_PARAMETER;
  *segment = 0;
  *bus = d->bus_;
  *device = 0;
  *function = 0;
  return EFI_SUCCESS;
}

EFI_STATUS PciDevice::access(PciDevice *d, EFI_PCI_IO_PROTOCOL_WIDTH w, UINT32 off, UINTN count,
                             void *buffer, bool write) {
  UINTN unit = w == EfiPciIoWidthUint8    ? 1
               : w == EfiPciIoWidthUint16 ? 2
               : w == EfiPciIoWidthUint32 ? 4
                                          : 0;
  // Widths other than plain 8, 16 and 32 bits have unit 0 and are refused. Offsets must be
  // multiples of the unit, so a 16-bit access at 0x05 fails. count is in units: two 16-bit units
  // move 4 bytes.
  if (!unit || !buffer || off % unit || off + unit * count > sizeof(d->config_))
    return EFI_INVALID_PARAMETER;
  if (write)
    memcpy(d->config_ + off, buffer, unit * count);
  else
    memcpy(buffer, d->config_ + off, unit * count);
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI PciDevice::config_read(EFI_PCI_IO_PROTOCOL *self, EFI_PCI_IO_PROTOCOL_WIDTH w,
                                         UINT32 off, UINTN count, void *buffer) {
  SIM_ENTER("PciIo.Pci.Read");
  PciDevice *d = reinterpret_cast<Proto *>(self)->owner;
  if (d->read_status_ != EFI_SUCCESS)
    return d->read_status_;
  return access(d, w, off, count, buffer, false);
}

EFI_STATUS EFIAPI PciDevice::config_write(EFI_PCI_IO_PROTOCOL *self, EFI_PCI_IO_PROTOCOL_WIDTH w,
                                          UINT32 off, UINTN count, void *buffer) {
  SIM_ENTER("PciIo.Pci.Write");
  PciDevice *d = reinterpret_cast<Proto *>(self)->owner;
  // Counted before the status check, so writes that fail are included.
  ++d->writes_;
  if (d->write_status_ != EFI_SUCCESS)
    return d->write_status_;
  return access(d, w, off, count, buffer, true);
}

}  // namespace sim
