// The processor-state record published for the kernel, and the LPAE check.
#pragma once
#include <efi.h>

struct cpu_state_record {
  UINT32 psr_at_entry;
  UINT32 sctlr_at_entry;  // HSCTLR when entered in hypervisor mode
  UINT32 psr_at_handover;
  UINT32 sctlr_at_handover;  // HSCTLR when then in hypervisor mode
};

extern cpu_state_record *cpu_state_ptr;
extern const EFI_GUID cpu_state_table_guid;

EFI_STATUS record_cpu_state_and_check_lpae();
void record_cpu_state_at_handover();
