// The empty memory-reservation record installed for the kernel.
#pragma once
#include <efi.h>

struct memreserve_record {
  UINT32 flags;
  UINT32 count;
  UINT64 next;
};

extern const EFI_GUID memreserve_table_guid;

// Allocates and installs the record; failures are reported and the boot goes on.
void install_memreserve_table();
