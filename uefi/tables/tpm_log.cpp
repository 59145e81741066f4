// Copies the firmware's TCG2 event log into a configuration table for the kernel.
#include "uefi/tables/tpm_log.h"

#include <string.h>

#include "uefi/console/console.h"
#include "uefi/system_table.h"
#include "uefi/tables/memory_extent.h"

namespace {

const EFI_GUID tpm_log_table_guid = TPM_LOG_CONFIG_TABLE_GUID;
const EFI_GUID final_events_table_guid = EFI_TCG2_FINAL_EVENTS_TABLE_GUID;
const EFI_GUID tcg2_protocol_guid = EFI_TCG2_PROTOCOL_GUID;

const uint8_t *as_pointer(UINTN addr) { return reinterpret_cast<const uint8_t *>(addr); }

// Finds the log, preferring the crypto-agile format; false when there is none.
bool locate_log(EFI_TCG2_PROTOCOL *tcg2, uint8_t *format, UINTN *location, UINTN *last) {
  EFI_PHYSICAL_ADDRESS loc = 0, last_entry = 0;
  BOOLEAN truncated;
  if (tcg2->GetEventLog(tcg2, EFI_TCG2_EVENT_LOG_FORMAT_TCG_2, &loc, &last_entry, &truncated) ==
          EFI_SUCCESS &&
      loc != 0) {
    *format = TPM_LOG_FORMAT_TCG_2;
  } else {
    loc = 0;
    last_entry = 0;
    if (tcg2->GetEventLog(tcg2, EFI_TCG2_EVENT_LOG_FORMAT_TCG_1_2, &loc, &last_entry, &truncated) !=
            EFI_SUCCESS ||
        loc == 0)
      return false;
    *format = TPM_LOG_FORMAT_TCG_1_2;
  }
  *location = static_cast<UINTN>(loc);
  *last = static_cast<UINTN>(last_entry);
  return true;
}

}  // namespace

void install_tpm_log_table() {
  EFI_BOOT_SERVICES *bs = system_table_ptr->BootServices;
  void *iface;
  if (bs->LocateProtocol(&tcg2_protocol_guid, nullptr, &iface) != EFI_SUCCESS)
    return;
  tpm_log_view view = {};
  UINTN location, last;
  if (!locate_log(static_cast<EFI_TCG2_PROTOCOL *>(iface), &view.format, &location, &last))
    return;

  // The firmware's memory map tells how far its log and final-events table may reach.
  UINTN log_end = memory_extent_end(location);
  if (log_end == 0)
    return;
  view.location = as_pointer(location);
  view.last_entry = last != 0 ? as_pointer(last) : nullptr;
  view.log_end = as_pointer(log_end);
  if (view.format == TPM_LOG_FORMAT_TCG_2) {
    const void *table = find_config_table(&final_events_table_guid);
    UINTN table_addr = reinterpret_cast<UINTN>(table);
    UINTN table_end = table ? memory_extent_end(table_addr) : 0;
    if (table_end != 0) {
      view.final_table = as_pointer(table_addr);
      view.final_end = as_pointer(table_end);
    }
  }
  tpm_log_sizes sizes;
  if (!measure_tpm_log(view, &sizes))
    return;

  void *pool;
  if (sizes.log_size > UINT32_MAX - TPM_LOG_RECORD_EXTRA ||
      bs->AllocatePool(EfiACPIReclaimMemory, sizes.log_size + TPM_LOG_RECORD_EXTRA, &pool) !=
          EFI_SUCCESS) {
    log_printf(LOG_ERROR "ERROR: Unable to allocate memory for event log\n");
    return;
  }
  tpm_log_record *record = static_cast<tpm_log_record *>(pool);
  memset(record, 0, sizes.log_size + TPM_LOG_RECORD_EXTRA);
  record->log_size = sizes.log_size;
  record->final_events_bytes = sizes.final_events_bytes;
  record->log_format = view.format;
  memcpy(record->log_bytes, view.location, sizes.log_size);
  if (bs->InstallConfigurationTable(&tpm_log_table_guid, record) != EFI_SUCCESS)
    bs->FreePool(record);
}
