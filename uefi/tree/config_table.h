// Lookups in the system table's configuration table.
#pragma once
#include <efi.h>

// The VendorTable of the first entry with this GUID, or null.
void *find_config_table(const EFI_GUID *guid);
// The firmware's own device tree, in place, with *size_out set to its totalsize; or null.
void *lookup_firmware_tree(UINT32 *size_out);
