// find_config_table and lookup_firmware_tree.
#include "uefi/tree/config_table.h"
#include "uefi/system_table.h"
#include "uefi/console/console.h"
#include "lib/fdt/libfdt.h"
#include "lib/runtime.h"

void *find_config_table(const EFI_GUID *guid) {
  EFI_SYSTEM_TABLE *st = system_table_ptr;
  for (UINTN i = 0; i < st->NumberOfTableEntries; i++) {
    EFI_CONFIGURATION_TABLE *entry = &st->ConfigurationTable[i];
    if (memcmp(&entry->VendorGuid, guid, sizeof(EFI_GUID)) == 0)
      return entry->VendorTable;
  }
  return nullptr;
}

void *lookup_firmware_tree(UINT32 *size_out) {
  static const EFI_GUID tree_guid = DEVICE_TREE_CONFIG_TABLE_GUID;
  void *tree = find_config_table(&tree_guid);
  if (!tree)
    return nullptr;
  if (fdt_check_header(tree) != 0) {
    log_printf(LOG_ERROR "ERROR: Invalid header detected on UEFI supplied FDT, ignoring ...\n");
    return nullptr;
  }
  *size_out = fdt_totalsize(tree);
  return tree;
}
