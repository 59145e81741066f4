// The TPM event log table: the firmware's TCG2 log copied for the kernel.
#pragma once
#include <stdint.h>

#include "efi.h"

enum : uint8_t {
  TPM_LOG_FORMAT_TCG_1_2 = 1,
  TPM_LOG_FORMAT_TCG_2 = 2,
};

// The table handed to the kernel, little-endian and packed: the header, log_size bytes of
// the log, then 3 zero bytes.
struct __attribute__((packed)) tpm_log_record {
  uint32_t log_size;
  uint32_t final_events_bytes;  // 0 unless log_format is TPM_LOG_FORMAT_TCG_2
  uint8_t log_format;
  uint8_t log_bytes[];
};
enum : uint32_t { TPM_LOG_RECORD_EXTRA = 12 };
static_assert(sizeof(tpm_log_record) == 9, "the log follows a 9-byte header");

// Byte size of the TCG_PCR_EVENT2 at `event`, measured with the TCG_EfiSpecIDEvent table of the
// log's first event; 0 when it cannot be measured. Nothing at or past `event_end` (for the event)
// or `log_end` (for the TCG_EfiSpecIDEvent) is read, and an event reaching past its end measures 0.
uint32_t agile_event_size(const uint8_t *event, const uint8_t *event_end,
                          const uint8_t *spec_id_event, const uint8_t *log_end);

// What the firmware reported: its log [location, log_end) with the last event at
// last_entry (0 = only a header), and the final-events table [final_table, final_end).
struct tpm_log_view {
  uint8_t format;
  const uint8_t *location;
  const uint8_t *last_entry;
  const uint8_t *log_end;
  const uint8_t *final_table;
  const uint8_t *final_end;
};

struct tpm_log_sizes {
  uint32_t log_size;
  uint32_t final_events_bytes;
};

// False when the last event lies outside the log, so no part of it can be copied.
bool measure_tpm_log(const tpm_log_view &view, tpm_log_sizes *sizes);

void install_tpm_log_table();
