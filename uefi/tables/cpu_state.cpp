// record_cpu_state_and_check_lpae and record_cpu_state_at_handover.
#include "uefi/tables/cpu_state.h"
#include "uefi/tables/cpu_state_regs.h"
#include "uefi/system_table.h"
#include "uefi/console/console.h"

// In initialised data, like every stub global.
__attribute__((section(".data"))) cpu_state_record *cpu_state_ptr = nullptr;
const EFI_GUID cpu_state_table_guid = CPU_STATE_CONFIG_TABLE_GUID;

namespace {
// The VMSA field of ID_MMFR0 as a signed four-bit number: 5 to 7 support the
// long-descriptor translation format.
bool supports_lpae(uint32_t id_mmfr0) {
  int32_t vmsa = static_cast<int32_t>(id_mmfr0 << 28) >> 28;
  return vmsa >= 5;
}
}  // namespace

EFI_STATUS record_cpu_state_and_check_lpae() {
  EFI_BOOT_SERVICES *bs = system_table_ptr->BootServices;
  uint32_t psr = cpu_read_cpsr();
  uint32_t control = cpu_read_control(psr);
  bool hyp = (psr & PSR_MODE_MASK) == PSR_MODE_HYP;
  log_printf(LOG_INFO "Entering in %s mode with MMU %sabled\n", hyp ? "HYP" : "SVC",
             (control & 1) ? "en" : "dis");

  EFI_STATUS status = bs->AllocatePool(EfiLoaderData, sizeof(cpu_state_record),
                                       reinterpret_cast<void **>(&cpu_state_ptr));
  if (status != EFI_SUCCESS) {
    log_printf(LOG_ERROR "ERROR: allocate_pool() failed\n");
    return status;
  }
  cpu_state_ptr->psr_at_entry = psr;
  cpu_state_ptr->sctlr_at_entry = control;
  status = bs->InstallConfigurationTable(&cpu_state_table_guid, cpu_state_ptr);
  if (status != EFI_SUCCESS) {
    log_printf(LOG_ERROR "ERROR: install_configuration_table() failed\n");
    bs->FreePool(cpu_state_ptr);
    return status;
  }
  if (!supports_lpae(cpu_read_id_mmfr0())) {
    log_printf(LOG_ERROR "ERROR: This LPAE kernel is not supported by your CPU\n");
    bs->InstallConfigurationTable(&cpu_state_table_guid, nullptr);
    bs->FreePool(cpu_state_ptr);
    return EFI_UNSUPPORTED;
  }
  return EFI_SUCCESS;
}

void record_cpu_state_at_handover() {
  uint32_t psr = cpu_read_cpsr();
  cpu_state_ptr->psr_at_handover = psr;
  cpu_state_ptr->sctlr_at_handover = cpu_read_control(psr);
}
