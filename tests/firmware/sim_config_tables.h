// Configuration tables: InstallConfigurationTable and the system table's array.
#pragma once

#include <vector>

#include "efi.h"

namespace sim {

class ConfigTables {
public:
  // Adds, replaces (same GUID) or, with a null table, removes an entry.
  EFI_STATUS install(const EFI_GUID &guid, void *table);
  void *find(const EFI_GUID &guid) const;
  size_t size() const { return entries_.size(); }
  const std::vector<EFI_CONFIGURATION_TABLE> &entries() const { return entries_; }
  EFI_CONFIGURATION_TABLE *data() { return entries_.empty() ? nullptr : entries_.data(); }

private:
  std::vector<EFI_CONFIGURATION_TABLE> entries_;
};

void install_config_table_services(EFI_BOOT_SERVICES &bs);

}  // namespace sim
