// system_table_ptr and find_config_table. Like every stub global the pointer lives in
// initialised data, with its start value in the image file; the zero-initialised data
// belongs to the boot path.
#include "uefi/system_table.h"
#include "lib/runtime.h"

__attribute__((section(".data"))) EFI_SYSTEM_TABLE *system_table_ptr = nullptr;

void *find_config_table(const EFI_GUID *guid) {
  EFI_SYSTEM_TABLE *st = system_table_ptr;
  for (UINTN i = 0; i < st->NumberOfTableEntries; i++) {
    EFI_CONFIGURATION_TABLE *entry = &st->ConfigurationTable[i];
    if (memcmp(&entry->VendorGuid, guid, sizeof(EFI_GUID)) == 0)
      return entry->VendorTable;
  }
  return nullptr;
}
