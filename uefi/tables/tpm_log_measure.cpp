// Sizes of a TCG2 event log and of the final events, never reading outside their extents.
#include <string.h>

#include "byte_order.h"
#include "uefi/tables/tpm_log.h"

namespace {

uint64_t bytes_between(const uint8_t *from, const uint8_t *end) {
  return end > from ? static_cast<uint64_t>(end - from) : 0;
}

enum : uint32_t {
  EV_NO_ACTION = 3,
  PCR_EVENT_TYPE = 4,
  PCR_EVENT_DIGEST = 8,
  SPEC_ID_SIGNATURE = 32,
  SPEC_ID_ALGORITHM_COUNT = 56,
  SPEC_ID_ALGORITHMS = 60,
  PCR_EVENT_HEADER = 32,
  PCR_EVENT_SIZE_FIELD = 28,
  PCR_EVENT2_DIGEST_COUNT = 8,
  PCR_EVENT2_DIGESTS = 12,
};

const char SPEC_ID_EVENT03[16] = "Spec ID Event03";

// The number of {algorithm id, digest size} entries of a Spec ID event, or 0.
uint32_t spec_id_algorithms(const uint8_t *spec, const uint8_t *log_end) {
  uint64_t avail = bytes_between(spec, log_end);
  if (avail < SPEC_ID_ALGORITHMS)
    return 0;
  if (load_le32(spec) != 0 || load_le32(spec + PCR_EVENT_TYPE) != EV_NO_ACTION)
    return 0;
  for (uint32_t i = PCR_EVENT_DIGEST; i < PCR_EVENT_SIZE_FIELD; i++)
    if (spec[i] != 0)
      return 0;
  if (memcmp(spec + SPEC_ID_SIGNATURE, SPEC_ID_EVENT03, 16) != 0)
    return 0;
  uint32_t n = load_le32(spec + SPEC_ID_ALGORITHM_COUNT);
  if (static_cast<uint64_t>(n) * 4 > avail - SPEC_ID_ALGORITHMS)
    return 0;
  return n;
}

}  // namespace

uint32_t agile_event_size(const uint8_t *event, const uint8_t *event_end,
                          const uint8_t *spec_id_event, const uint8_t *log_end) {
  uint32_t algorithms = spec_id_algorithms(spec_id_event, log_end);
  if (algorithms == 0)
    return 0;
  uint64_t avail = bytes_between(event, event_end);
  if (avail < PCR_EVENT2_DIGESTS || load_le32(event + PCR_EVENT2_DIGEST_COUNT) != algorithms)
    return 0;
  const uint8_t *table = spec_id_event + SPEC_ID_ALGORITHMS;
  uint64_t pos = PCR_EVENT2_DIGESTS;
  for (uint32_t d = 0; d < algorithms; d++) {
    if (avail - pos < 2)
      return 0;
    uint16_t id = load_le16(event + pos);
    uint32_t a = 0;
    while (a < algorithms && load_le16(table + 4 * a) != id)
      a++;
    if (a == algorithms)
      return 0;
    uint16_t digest_size = load_le16(table + 4 * a + 2);
    pos += 2;
    if (avail - pos < digest_size)
      return 0;
    pos += digest_size;
  }
  if (avail - pos < 4)
    return 0;
  uint32_t event_size = load_le32(event + pos);
  if (load_le32(event + PCR_EVENT_TYPE) == 0 && event_size == 0)
    return 0;
  if (avail - pos - 4 < event_size)
    return 0;
  return static_cast<uint32_t>(pos + 4 + event_size);
}

namespace {

// A TCG_PCR_EVENT's size, or 0 when it reaches past the log.
uint32_t pcr_event_size(const uint8_t *event, const uint8_t *log_end) {
  uint64_t avail = bytes_between(event, log_end);
  if (avail < PCR_EVENT_HEADER)
    return 0;
  uint32_t event_size = load_le32(event + PCR_EVENT_SIZE_FIELD);
  if (avail - PCR_EVENT_HEADER < event_size)
    return 0;
  return PCR_EVENT_HEADER + event_size;
}

uint32_t final_events_bytes(const tpm_log_view &v) {
  constexpr size_t header = sizeof(EFI_TCG2_FINAL_EVENTS_TABLE);
  if (!v.final_table || bytes_between(v.final_table, v.final_end) < header)
    return 0;
  // NumberOfEvents, as its two little-endian words.
  const uint8_t *count = v.final_table + offsetof(EFI_TCG2_FINAL_EVENTS_TABLE, NumberOfEvents);
  uint32_t low, high;
  memcpy(&low, count, 4);
  memcpy(&high, count + 4, 4);
  if (low == 0 && high == 0)
    return 0;
  uint32_t bytes = 0;
  // Once an event measures 0, every further pass would measure that same event again.
  for (int32_t count = static_cast<int32_t>(low); count > 0; count--) {
    uint32_t size =
        agile_event_size(v.final_table + header + bytes, v.final_end, v.location, v.log_end);
    if (size == 0)
      break;
    bytes += size;
  }
  return bytes;
}

}  // namespace

bool measure_tpm_log(const tpm_log_view &v, tpm_log_sizes *sizes) {
  uint32_t log_size = 0;
  if (v.last_entry) {
    if (v.last_entry < v.location || v.last_entry > v.log_end)
      return false;
    uint32_t last = v.format == TPM_LOG_FORMAT_TCG_2
                        ? agile_event_size(v.last_entry, v.log_end, v.location, v.log_end)
                        : pcr_event_size(v.last_entry, v.log_end);
    log_size = static_cast<uint32_t>(v.last_entry - v.location) + last;
  }
  sizes->log_size = log_size;
  sizes->final_events_bytes = v.format == TPM_LOG_FORMAT_TCG_2 ? final_events_bytes(v) : 0;
  return true;
}
