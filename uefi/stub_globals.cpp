// Globals of the stub that the entry writes first and later steps read.
#include "uefi/system_table.h"
#include "uefi/boot_globals.h"

EFI_SYSTEM_TABLE *system_table_ptr;
UINT8 identity_runtime_map;
