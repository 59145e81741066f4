// The display-information configuration table: created zeroed, dropped on failure.
#include <string.h>

#include "uefi/display/display_info.h"
#include "uefi/system_table.h"

namespace {

const EFI_GUID display_table_guid = DISPLAY_INFO_CONFIG_TABLE_GUID;

}  // namespace

display_info_record *create_display_info_table() {
  EFI_BOOT_SERVICES *bs = system_table_ptr->BootServices;
  void *record;
  if (bs->AllocatePool(EfiRuntimeServicesData, sizeof(display_info_record), &record) != EFI_SUCCESS)
    return nullptr;
  memset(record, 0, sizeof(display_info_record));
  if (bs->InstallConfigurationTable(&display_table_guid, record) != EFI_SUCCESS) {
    bs->FreePool(record);
    return nullptr;
  }
  return static_cast<display_info_record *>(record);
}

void drop_display_info_table(display_info_record *record) {
  if (!record)
    return;
  EFI_BOOT_SERVICES *bs = system_table_ptr->BootServices;
  bs->InstallConfigurationTable(&display_table_guid, nullptr);
  bs->FreePool(record);
}
