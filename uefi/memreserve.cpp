// install_memreserve_table: a zeroed memreserve_record under its configuration-table GUID.
#include "uefi/memreserve.h"
#include "uefi/system_table.h"
#include "uefi/console/console.h"

const EFI_GUID memreserve_table_guid = MEMRESERVE_CONFIG_TABLE_GUID;

void install_memreserve_table() {
  EFI_BOOT_SERVICES *bs = system_table_ptr->BootServices;
  memreserve_record *record = nullptr;
  if (bs->AllocatePool(EfiLoaderData, sizeof(*record), reinterpret_cast<void **>(&record)) !=
      EFI_SUCCESS) {
    log_printf(LOG_ERROR "ERROR: Failed to allocate memreserve entry!\n");
    return;
  }
  record->flags = 0;
  record->count = 0;
  record->next = 0;
  // The record stays allocated even when it cannot be installed.
  if (bs->InstallConfigurationTable(&memreserve_table_guid, record) != EFI_SUCCESS)
    log_printf(LOG_ERROR "ERROR: Failed to install memreserve config table!\n");
}
