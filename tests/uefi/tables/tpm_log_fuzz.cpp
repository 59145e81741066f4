// The TPM log measurement on arbitrary bytes presented as the firmware's log and final-events
// table, each in a buffer of exactly its size so that any read past it is caught.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "uefi/tables/tpm_log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 5)
    return 0;
  uint8_t flags = data[0];
  size_t last = (size_t)(data[1] | data[2] << 8);
  size_t split = (size_t)(data[3] | data[4] << 8);
  data += 5, size -= 5;
  if (split > size)
    split = size;
  size_t log_len = split, table_len = size - split;
  uint8_t *log = (uint8_t *)malloc(log_len ? log_len : 1);
  uint8_t *table = (uint8_t *)malloc(table_len ? table_len : 1);
  memcpy(log, data, log_len);
  memcpy(table, data + split, table_len);
  // Inputs with flag 8 get a well-formed Spec ID header (PCR 0, EV_NO_ACTION, a zero
  // digest, the signature), so the walks behind it are reached; the rest stays arbitrary.
  if ((flags & 8) && log_len >= 60) {
    memset(log, 0, 28);
    log[4] = 3;
    memcpy(log + 32, "Spec ID Event03", 16);
  }

  tpm_log_view v = {};
  v.format = (flags & 1) ? TPM_LOG_FORMAT_TCG_2 : TPM_LOG_FORMAT_TCG_1_2;
  v.location = log;
  v.log_end = log + log_len;
  // Mostly inside the log; now and then before or past it.
  v.last_entry = (flags & 2) ? nullptr : log + (last <= log_len ? last : last % (log_len + 2));
  if (flags & 4) {
    v.final_table = table;
    v.final_end = table + table_len;
  }
  tpm_log_sizes s;
  if (measure_tpm_log(v, &s)) {
    if (s.log_size > log_len)
      abort();
    if (s.final_events_bytes != 0 && s.final_events_bytes + 16 > table_len)
      abort();
  }
  free(log);
  free(table);
  return 0;
}
