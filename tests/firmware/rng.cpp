// The firmware's random-number generator.
#include "tests/firmware/sim_firmware.h"
#include "tests/firmware/sim_rng.h"

namespace sim {

// Installs a random-number protocol whose output is predictable, so tests can compare the exact
// bytes. get_rng records the request, picks a preset status by algorithm, and on success writes a
// counting sequence; the destructor removes the protocol if the firmware still exists.
Rng::Rng() {
  proto_.proto.GetInfo = get_info;
  proto_.proto.GetRNG = get_rng;
  proto_.owner = this;
  const EFI_GUID guid = EFI_RNG_PROTOCOL_GUID;
  Firmware::current().handles().install(&handle_, guid, &proto_.proto);
}

Rng::~Rng() {
  if (!Firmware::exists())
    return;
  const EFI_GUID guid = EFI_RNG_PROTOCOL_GUID;
  Firmware::current().handles().uninstall(handle_, guid, &proto_.proto);
}

EFI_STATUS EFIAPI Rng::get_info(EFI_RNG_PROTOCOL *, UINTN *, EFI_RNG_ALGORITHM *) {
  SIM_ENTER("Rng.GetInfo");
  return EFI_UNSUPPORTED;
}

EFI_STATUS EFIAPI Rng::get_rng(EFI_RNG_PROTOCOL *self, const EFI_RNG_ALGORITHM *algorithm,
                               UINTN length, UINT8 *value) {
  SIM_ENTER("Rng.GetRNG");
  Rng *r = reinterpret_cast<Proto *>(self)->owner;
  const EFI_GUID raw = EFI_RNG_ALGORITHM_RAW;
  // Recorded before any check, so requests for unsupported algorithms show up too.
  r->calls_.push_back({algorithm != nullptr, length, value});
  if (algorithm && !efi_guid_equal(*algorithm, raw))
    return EFI_UNSUPPORTED;
  // A null algorithm asks for the default generator, whose status is set apart from the raw one's.
  EFI_STATUS st = algorithm ? r->raw_status_ : r->default_status_;
  if (st != EFI_SUCCESS)
    return st;
  if (!value)
    return EFI_INVALID_PARAMETER;
  // Each call restarts at first_byte_, and values wrap at 8 bits: from 0xfe, four bytes are fe,
  // ff, 00, 01.
  for (UINTN i = 0; i < length; ++i)
    value[i] = (uint8_t)(r->first_byte_ + i);
  return EFI_SUCCESS;
}

}  // namespace sim
