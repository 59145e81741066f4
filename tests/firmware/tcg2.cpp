// The TCG2 protocol's event log.
#include "tests/firmware/sim_firmware.h"
#include "tests/firmware/sim_tcg2.h"

namespace sim {

// Answers GetEventLog from an array indexed by log format, which set_log fills. The constructor
// installs the protocol with a back pointer, through which the static callback finds its object;
// the destructor uninstalls it if the firmware still exists.
Tcg2::Tcg2() {
  proto_.proto.GetEventLog = get_event_log;
  proto_.owner = this;
  const EFI_GUID guid = EFI_TCG2_PROTOCOL_GUID;
  Firmware::current().handles().install(&handle_, guid, &proto_.proto);
}

Tcg2::~Tcg2() {
  if (!Firmware::exists())
    return;
  const EFI_GUID guid = EFI_TCG2_PROTOCOL_GUID;
  Firmware::current().handles().uninstall(handle_, guid, &proto_.proto);
}

void Tcg2::set_log(EFI_TCG2_EVENT_LOG_FORMAT format, EFI_STATUS status, EFI_PHYSICAL_ADDRESS first,
                   EFI_PHYSICAL_ADDRESS last) {
  // The two formats have the values 1 and 2 and serve as the index, so slot 0 stays unused and
  // other values must not reach the array.
  if (format == EFI_TCG2_EVENT_LOG_FORMAT_TCG_1_2 || format == EFI_TCG2_EVENT_LOG_FORMAT_TCG_2)
    answers_[format] = Answer{status, first, last};
}

EFI_STATUS EFIAPI Tcg2::get_event_log(EFI_TCG2_PROTOCOL *self, EFI_TCG2_EVENT_LOG_FORMAT format,
                                      EFI_PHYSICAL_ADDRESS *first, EFI_PHYSICAL_ADDRESS *last,
                                      BOOLEAN *truncated) {
  SIM_ENTER("Tcg2.GetEventLog");
  Tcg2 *t = reinterpret_cast<Proto *>(self)->owner;
  // Recorded before the checks below, so requests() also holds formats that get refused.
  t->requests_.push_back(format);
  if (format != EFI_TCG2_EVENT_LOG_FORMAT_TCG_1_2 && format != EFI_TCG2_EVENT_LOG_FORMAT_TCG_2)
    return EFI_INVALID_PARAMETER;
  const Answer &a = t->answers_[format];
  if (a.status != EFI_SUCCESS)
    return a.status;
  if (!first || !last || !truncated)
    return EFI_INVALID_PARAMETER;
  *first = a.first;
  *last = a.last;
  *truncated = EFI_FALSE;
  return EFI_SUCCESS;
}

}  // namespace sim
