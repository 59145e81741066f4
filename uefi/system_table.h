// The one pointer to the firmware's system table, through which every firmware call goes,
// and the lookup in its configuration table.
#pragma once
#include <efi.h>

extern EFI_SYSTEM_TABLE *system_table_ptr;

// The VendorTable of the first configuration-table entry with this GUID, or null.
void *find_config_table(const EFI_GUID *guid);
