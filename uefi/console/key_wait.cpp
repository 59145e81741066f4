// Waiting for a key press with a timeout, on one timer event.
#include "uefi/console/console.h"
#include "uefi/system_table.h"

EFI_STATUS wait_key_with_timeout(UINT32 microseconds, EFI_INPUT_KEY *key) {
  EFI_SIMPLE_TEXT_INPUT_PROTOCOL *in = system_table_ptr->ConIn;
  if (!in)
    return EFI_UNSUPPORTED;
  EFI_BOOT_SERVICES *bs = system_table_ptr->BootServices;
  EFI_EVENT timer;
  EFI_STATUS status = bs->CreateEvent(EVT_TIMER, 0, nullptr, nullptr, &timer);
  if (EFI_ERROR(status))
    return status;
  // Trigger time in 100 ns units.
  status = bs->SetTimer(timer, TimerRelative, static_cast<UINT64>(microseconds) * 10);
  if (EFI_ERROR(status)) {
    bs->CloseEvent(timer);
    return status;
  }
  EFI_EVENT events[2] = {in->WaitForKey, timer};
  UINTN index;
  status = bs->WaitForEvent(2, events, &index);
  if (!EFI_ERROR(status))
    status = index == 0 ? in->ReadKeyStroke(in, key) : EFI_TIMEOUT;
  bs->CloseEvent(timer);
  return status;
}
