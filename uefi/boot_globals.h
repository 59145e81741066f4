// Globals of the UEFI stub that the entry writes and later steps read.
#pragma once
#include <efi.h>

// Runtime regions keep their physical addresses as virtual ones (from the firmware's
// properties table).
extern UINT8 identity_runtime_map;
