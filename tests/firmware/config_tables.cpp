// InstallConfigurationTable and the system table's configuration array.
#include "tests/firmware/sim_firmware.h"

namespace sim {

// Keeps one entry per GUID: a known GUID has its pointer replaced in place, or its entry removed
// when table is null.
EFI_STATUS ConfigTables::install(const EFI_GUID &guid, void *table) {
  for (size_t i = 0; i < entries_.size(); ++i)
    if (efi_guid_equal(entries_[i].VendorGuid, guid)) {
      if (table)
        entries_[i].VendorTable = table;
      else
        entries_.erase(entries_.begin() + i);
      // Returning straight after the erase means i is not used again on the shortened array.
      return EFI_SUCCESS;
    }
  if (!table)
    return EFI_NOT_FOUND;
  EFI_CONFIGURATION_TABLE e;
  e.VendorGuid = guid;
  e.VendorTable = table;
  entries_.push_back(e);
  return EFI_SUCCESS;
}

void *ConfigTables::find(const EFI_GUID &guid) const {
  for (const EFI_CONFIGURATION_TABLE &e : entries_)
    if (efi_guid_equal(e.VendorGuid, guid))
      return e.VendorTable;
  return nullptr;
}

namespace {

EFI_STATUS EFIAPI install_configuration_table(const EFI_GUID *guid, void *table) {
  SIM_ENTER("InstallConfigurationTable");
  if (!guid)
    return EFI_INVALID_PARAMETER;
  Firmware &fw = Firmware::current();
  EFI_STATUS s = fw.config_tables().install(*guid, table);
  // Runs after each install attempt, because an entry may have been added, replaced or removed;
  // after EFI_NOT_FOUND it publishes an unchanged list.
  fw.publish_config_tables();
  return s;
}

}  // namespace

void install_config_table_services(EFI_BOOT_SERVICES &bs) {
  bs.InstallConfigurationTable = install_configuration_table;
}

}  // namespace sim
