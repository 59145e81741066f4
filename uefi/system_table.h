// The one pointer to the firmware's system table; every firmware call goes through it.
#pragma once
#include <efi.h>

extern EFI_SYSTEM_TABLE *system_table_ptr;
