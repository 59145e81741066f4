// install_seed_table: fresh RNG bytes and a carried-over seed in one configuration table.
#include "uefi/tables/random_seed.h"

#include <string.h>

#include "uefi/console/console.h"
#include "uefi/system_table.h"
#include "uefi/tables/wipe.h"

namespace {

const EFI_GUID seed_table_guid = SEED_CONFIG_TABLE_GUID;
const EFI_GUID rng_protocol_guid = EFI_RNG_PROTOCOL_GUID;
const EFI_GUID rng_algorithm_raw = EFI_RNG_ALGORITHM_RAW;

void warn_retained(const void *previous) {
  if (previous)
    log_printf(LOG_WARNING "WARNING: Retaining bootloader-supplied seed only");
}

}  // namespace

EFI_STATUS install_seed_table() {
  EFI_BOOT_SERVICES *bs = system_table_ptr->BootServices;
  void *iface;
  EFI_STATUS st = bs->LocateProtocol(&rng_protocol_guid, nullptr, &iface);
  if (st != EFI_SUCCESS)
    return st;
  EFI_RNG_PROTOCOL *rng = static_cast<EFI_RNG_PROTOCOL *>(iface);

  random_seed_record *previous =
      static_cast<random_seed_record *>(find_config_table(&seed_table_guid));
  uint32_t carried = 0;
  if (previous && previous->seed_size <= SEED_CARRY_MAX)
    carried = previous->seed_size;

  uint32_t size = SEED_FRESH_BYTES + carried;
  void *pool;
  st = bs->AllocatePool(EfiACPIReclaimMemory, sizeof(random_seed_record) + size, &pool);
  if (st != EFI_SUCCESS) {
    log_printf(LOG_WARNING "WARNING: Failed to allocate memory for RNG seed.\n");
    warn_retained(previous);
    return st;
  }
  random_seed_record *record = static_cast<random_seed_record *>(pool);

  // The generator writes straight into the record: no seed bytes pass through the stack.
  st = rng->GetRNG(rng, &rng_algorithm_raw, SEED_FRESH_BYTES, record->seed_bytes);
  if (st == EFI_UNSUPPORTED)
    st = rng->GetRNG(rng, nullptr, SEED_FRESH_BYTES, record->seed_bytes);
  if (st == EFI_SUCCESS) {
    record->seed_size = size;
    if (carried != 0)
      memcpy(record->seed_bytes + SEED_FRESH_BYTES, previous->seed_bytes, carried);
    st = bs->InstallConfigurationTable(&seed_table_guid, record);
  }
  if (st != EFI_SUCCESS) {
    wipe_bytes(record, sizeof(random_seed_record) + size);
    bs->FreePool(record);
    log_printf(LOG_WARNING "WARNING: Failed to obtain seed from EFI_RNG_PROTOCOL\n");
    warn_retained(previous);
    return st;
  }
  if (carried != 0) {
    wipe_bytes(previous->seed_bytes, carried);
    bs->FreePool(previous);
  }
  return EFI_SUCCESS;
}
