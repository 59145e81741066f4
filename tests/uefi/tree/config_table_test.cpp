// find_config_table and lookup_firmware_tree.
#include "tests/uefi/stub_firmware.h"
#include "uefi/system_table.h"
#include "uefi/tree/firmware_tree.h"
#include "lib/fdt/libfdt.h"
#include <gtest/gtest.h>
#include <vector>

namespace {

const EFI_GUID tree_guid = DEVICE_TREE_CONFIG_TABLE_GUID;
const EFI_GUID other_guid = EFI_PROPERTIES_TABLE_GUID;

TEST(FindConfigTable, FirstMatchingEntryOrNull) {
  stub_firmware fw;
  int a, b, c;
  EFI_CONFIGURATION_TABLE entries[] = {{other_guid, &a}, {tree_guid, &b}, {tree_guid, &c}};
  fw.system_table()->ConfigurationTable = entries;
  fw.system_table()->NumberOfTableEntries = 3;
  EXPECT_EQ(find_config_table(&tree_guid), &b);
  EXPECT_EQ(find_config_table(&other_guid), &a);
  fw.system_table()->NumberOfTableEntries = 1;
  EXPECT_EQ(find_config_table(&tree_guid), nullptr);
}

TEST(LookupFirmwareTree, TreeInPlaceOrNull) {
  std::vector<UINT8> tree(256);
  ASSERT_EQ(fdt_create_empty_tree(tree.data(), tree.size()), 0);
  stub_firmware fw;
  EFI_CONFIGURATION_TABLE entries[] = {{tree_guid, tree.data()}};
  UINT32 size = 7;
  EXPECT_EQ(lookup_firmware_tree(&size), nullptr);
  EXPECT_EQ(size, 7u);
  EXPECT_EQ(fw.console_text(), "");

  fw.system_table()->ConfigurationTable = entries;
  fw.system_table()->NumberOfTableEntries = 1;
  EXPECT_EQ(lookup_firmware_tree(&size), tree.data());
  EXPECT_EQ(size, 256u);

  tree[0] = 0;
  size = 7;
  EXPECT_EQ(lookup_firmware_tree(&size), nullptr);
  EXPECT_EQ(size, 7u);
  EXPECT_NE(
      fw.console_text().find("ERROR: Invalid header detected on UEFI supplied FDT, ignoring ...\n"),
      std::string::npos);
}

}  // namespace
