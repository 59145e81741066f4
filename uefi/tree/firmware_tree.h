// The firmware's own device tree, the source tree when no "dtb=" file is loaded.
#pragma once
#include <efi.h>

// The firmware's tree, in place, with *size_out set to its totalsize; or null.
void *lookup_firmware_tree(UINT32 *size_out);
