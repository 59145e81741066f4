// query_secure_boot_state: SecureBoot, SetupMode and the shim's MokSBStateRT variable.
#include "uefi/tables/secure_boot.h"

#include "efi.h"
#include "uefi/console/console.h"
#include "uefi/system_table.h"

namespace {

const EFI_GUID global_variable_guid = EFI_GLOBAL_VARIABLE;
const EFI_GUID mok_variable_guid = MOK_VARIABLE_GUID;

CHAR16 SECURE_BOOT_NAME[] = u"SecureBoot";
CHAR16 SETUP_MODE_NAME[] = u"SetupMode";
CHAR16 MOK_SB_STATE_NAME[] = u"MokSBStateRT";

enum : UINT32 { VARIABLE_NON_VOLATILE = 1 };

// Reads a one-byte variable; anything longer fails with EFI_BUFFER_TOO_SMALL.
EFI_STATUS read_byte(CHAR16 *name, const EFI_GUID *guid, UINT32 *attributes, UINT8 *value) {
  UINTN size = 1;
  return system_table_ptr->RuntimeServices->GetVariable(name, guid, attributes, &size, value);
}

}  // namespace

int query_secure_boot_state() {
  UINT8 secure_boot;
  EFI_STATUS st = read_byte(SECURE_BOOT_NAME, &global_variable_guid, nullptr, &secure_boot);
  if (st == EFI_NOT_FOUND)
    return SECURE_BOOT_STATE_OFF;
  if (st != EFI_SUCCESS) {
    log_printf(LOG_ERROR "ERROR: Could not determine UEFI Secure Boot status.\n");
    return SECURE_BOOT_STATE_UNKNOWN;
  }
  UINT8 setup_mode = 0;
  read_byte(SETUP_MODE_NAME, &global_variable_guid, nullptr, &setup_mode);
  if (secure_boot == 0 || setup_mode == 1)
    return SECURE_BOOT_STATE_OFF;

  UINT8 mok_state;
  UINT32 attributes;
  if (read_byte(MOK_SB_STATE_NAME, &mok_variable_guid, &attributes, &mok_state) == EFI_SUCCESS &&
      !(attributes & VARIABLE_NON_VOLATILE) && mok_state == 1)
    return SECURE_BOOT_STATE_OFF;
  log_printf(LOG_INFO "UEFI Secure Boot is enabled.\n");
  return SECURE_BOOT_STATE_ON;
}
