// Globals of the stub that the entry writes first and later steps read. Like every stub
// global they live in initialised data, with their start values in the image file; the
// zero-initialised data belongs to the boot path.
#include "uefi/boot_globals.h"

__attribute__((section(".data"))) UINT8 identity_runtime_map = 0;
