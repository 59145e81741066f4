// lookup_firmware_tree: the device tree the firmware publishes as a configuration table.
#include "uefi/tree/firmware_tree.h"
#include "uefi/system_table.h"
#include "uefi/console/console.h"
#include "lib/fdt/libfdt.h"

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
