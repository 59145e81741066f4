// The TPM event log handed over as a configuration table: the record's fields and bytes, its
// log walked event by event from the TCG Spec ID event to exactly the recorded size, and the
// firmware's final-events table as it stands at hand-over, with how many of its events the
// record's byte count covers.
#include "tests/kernel/kernel.h"

namespace {

constexpr uint32_t kConfigEntrySize = 20;
constexpr uint32_t kRecordHeader = 9, kRecordTail = 3, kMaxLog = 1u << 20;
constexpr uint32_t kMaxAlgorithms = 8, kMaxEvents = 1024, kChunk = 128;
constexpr uint32_t kPcrEventHeader = 32;  // TCG_PCR_EVENT up to its event data
constexpr uint32_t kEvNoAction = 3;
constexpr uint32_t kFinalTableHeader = 16;

// b7799cb0-eca2-4943-9667-1fae07b747fa and 1e2ed096-30e2-4254-bd89-863bbef82325, as stored.
const uint8_t kLogGuid[16] = {0xb0, 0x9c, 0x79, 0xb7, 0xa2, 0xec, 0x43, 0x49,
                              0x96, 0x67, 0x1f, 0xae, 0x07, 0xb7, 0x47, 0xfa};
const uint8_t kFinalGuid[16] = {0x96, 0xd0, 0x2e, 0x1e, 0xe2, 0x30, 0x54, 0x42,
                                0xbd, 0x89, 0x86, 0x3b, 0xbe, 0xf8, 0x23, 0x25};
const char kSpecIdSignature[16] = "Spec ID Event03";

struct SpecId {
  uint32_t count;
  uint16_t id[kMaxAlgorithms], size[kMaxAlgorithms];
};

uint16_t le16(const uint8_t *p) { return uint16_t(p[0] | p[1] << 8); }

bool same(const uint8_t *a, const uint8_t *b, uint32_t n) {
  for (uint32_t i = 0; i < n; i++) {
    if (a[i] != b[i])
      return false;
  }
  return true;
}

void broken(TkContext &k, const char *key, const char *what) {
  k.out.line(key, what);
  k.status |= TK_STATUS_BROKEN;
}

// Bytes from addr to the end of the memory-map descriptor that holds it (0 if unknown).
uint32_t extent(const TkContext &k, uint64_t addr) {
  const uint8_t *d = k.mem.descriptor_of(addr);
  if (!d)
    return 0;
  const uint64_t end = tk_le64(d + TK_DESC_PHYS) + (tk_le64(d + TK_DESC_PAGES) << 12);
  return end - addr > kMaxLog ? kMaxLog : uint32_t(end - addr);
}

// The TCG_PCR_EVENT at p, n bytes available: its size, or 0 when it does not fit.
uint32_t event1_size(const uint8_t *p, uint32_t n) {
  if (n < kPcrEventHeader || tk_le32(p + 28) > n - kPcrEventHeader)
    return 0;
  return kPcrEventHeader + tk_le32(p + 28);
}

// The TCG Spec ID event (a TCG_PCR_EVENT) at p: its size with its algorithm table in s, or 0.
uint32_t spec_id_size(const uint8_t *p, uint32_t n, SpecId *s) {
  const uint32_t size = event1_size(p, n);
  if (!size || tk_le32(p) != 0 || tk_le32(p + 4) != kEvNoAction)
    return 0;
  for (uint32_t i = 0; i < 20; i++) {
    if (p[8 + i])
      return 0;
  }
  const uint32_t data = size - kPcrEventHeader;
  if (data < 28 || !same(p + 32, reinterpret_cast<const uint8_t *>(kSpecIdSignature), 16))
    return 0;
  s->count = tk_le32(p + 56);
  if (s->count == 0 || s->count > kMaxAlgorithms || 28 + s->count * 4 > data)
    return 0;
  for (uint32_t i = 0; i < s->count; i++) {
    s->id[i] = le16(p + 60 + i * 4);
    s->size[i] = le16(p + 62 + i * 4);
  }
  return size;
}

// The TCG_PCR_EVENT2 at p, n bytes available: its size, or 0 when it does not fit or names
// an algorithm the TCG Spec ID table lacks.
uint32_t event2_size(const uint8_t *p, uint32_t n, const SpecId &s) {
  if (n < 12)
    return 0;
  const uint32_t digests = tk_le32(p + 8);
  if (digests == 0 || digests > s.count)
    return 0;
  uint32_t off = 12;
  for (uint32_t d = 0; d < digests; d++) {
    if (off + 2 > n)
      return 0;
    uint32_t a = 0;
    while (a < s.count && s.id[a] != le16(p + off))
      a++;
    if (a == s.count)
      return 0;
    off += 2 + s.size[a];
  }
  if (off + 4 > n || tk_le32(p + off) > n - off - 4)
    return 0;
  return off + 4 + tk_le32(p + off);
}

void event_line(TkReport &out, const char *key, uint32_t i, const uint8_t *e, uint32_t off,
                uint32_t size) {
  out.str(key)
      .dec(i)
      .ch('=')
      .dec(tk_le32(e))
      .ch(' ')
      .hex32(tk_le32(e + 4))
      .ch(' ')
      .dec(off)
      .ch(' ')
      .dec(size)
      .end();
}

// Walks the copied log; true when its events end exactly at its size.
bool walk_log(TkContext &k, const uint8_t *log, uint32_t size, uint8_t format, SpecId *s) {
  uint32_t off = 0, i = 0;
  if (format == 2 && size) {
    off = spec_id_size(log, size, s);
    if (!off) {
      broken(k, "tpm_log_walk", "no-spec-id");
      return false;
    }
    k.out.line_dec("tpm_log_algorithms", s->count);
    for (uint32_t a = 0; a < s->count; a++)
      k.out.str("tpm_log_algorithm.").dec(a).ch('=').hex32(s->id[a]).ch(' ').dec(s->size[a]).end();
    event_line(k.out, "tpm_log_event.", i++, log, 0, off);
  }
  while (off < size && i < kMaxEvents) {
    const uint8_t *e = log + off;
    const uint32_t n = format == 2 ? event2_size(e, size - off, *s) : event1_size(e, size - off);
    if (!n) {
      k.out.line_dec("tpm_log_events", i);
      broken(k, "tpm_log_walk", "bad-event");
      return false;
    }
    event_line(k.out, "tpm_log_event.", i++, e, off, n);
    off += n;
  }
  k.out.line_dec("tpm_log_events", i);
  if (off != size) {
    broken(k, "tpm_log_walk", "too-many-events");
    return false;
  }
  k.out.line("tpm_log_walk", "exact");
  return true;
}

// The firmware's final-events table at hand-over, and how many of its leading events add up
// to the record's final-events byte count.
void report_final_events(TkContext &k, uint32_t table, const SpecId &s, uint32_t counted) {
  const uint32_t avail = extent(k, table);
  if (avail < kFinalTableHeader || !k.mem.readable(table, avail))
    return broken(k, "tpm_final", "unreadable");
  const uint8_t *t = reinterpret_cast<const uint8_t *>(table);
  const uint64_t events = tk_le64(t + 8);
  k.out.line("tpm_final", "ok");
  k.out.str("efi_mmap_type.tpm_final=").dec(tk_le32(k.mem.descriptor_of(table))).end();
  k.out.str("tpm_final_version=").hex64(tk_le64(t)).end();
  k.out.str("tpm_final_events=").hex64(events).end();
  uint32_t off = kFinalTableHeader, covered = counted == 0 ? 0 : ~0u;
  for (uint32_t i = 0; i < events && i < kMaxEvents; i++) {
    const uint32_t n = event2_size(t + off, avail - off, s);
    if (!n)
      return broken(k, "tpm_final_walk", "bad-event");
    event_line(k.out, "tpm_final_event.", i, t + off, off, n);
    off += n;
    if (off - kFinalTableHeader == counted && covered == ~0u)
      covered = i + 1;
  }
  if (covered == ~0u)
    return broken(k, "tpm_final_covered", "none");
  k.out.line_dec("tpm_final_covered", covered);
}

void report_record(TkContext &k, uint32_t addr, const uint8_t *final_table) {
  k.out.line_hex32("tpm_log_addr", addr);
  if (!k.mem.readable(addr, kRecordHeader + kRecordTail))
    return broken(k, "tpm_log", "unreadable");
  const uint8_t *r = reinterpret_cast<const uint8_t *>(addr);
  const uint32_t size = tk_le32(r), counted = tk_le32(r + 4);
  const uint8_t format = r[8];
  k.out.line_dec("tpm_log_size", size);
  k.out.line_dec("tpm_log_final_events_bytes", counted);
  k.out.line_dec("tpm_log_format", format);
  if (const uint8_t *d = k.mem.descriptor_of(addr))
    k.out.line_dec("efi_mmap_type.tpm_log", tk_le32(d + TK_DESC_TYPE));
  if (size > kMaxLog || !k.mem.readable(addr, kRecordHeader + size + kRecordTail))
    return broken(k, "tpm_log", "unreadable");
  if (format != 1 && format != 2)
    return broken(k, "tpm_log", "bad-format");
  const uint8_t *log = r + kRecordHeader;
  k.out.str("tpm_log_tail=").hex_bytes(log + size, kRecordTail).end();
  k.out.line_hex32("tpm_log_crc32", k.crc.update(0, log, size));
  for (uint32_t off = 0; off < size; off += kChunk) {
    k.out.str("tpm_log_bytes.")
        .dec(off / kChunk)
        .ch('=')
        .hex_bytes(log + off, size - off < kChunk ? size - off : kChunk)
        .end();
  }
  k.out.line("tpm_log", "ok");
  SpecId s{};
  if (!walk_log(k, log, size, format, &s))
    return;
  if (format == 1) {
    if (counted)
      broken(k, "tpm_log_final_events_bytes", "nonzero-for-format-1");
    return;
  }
  if (!final_table)
    return k.out.line("tpm_final", "missing");
  report_final_events(k, k.mem.to_physical(reinterpret_cast<uintptr_t>(final_table)), s, counted);
}

}  // namespace

void tk_report_tpm_log(TkContext &k, const uint8_t *tables, uint32_t count) {
  const uint8_t *record = nullptr, *final_table = nullptr;
  for (uint32_t i = 0; i < count; i++) {
    const uint8_t *e = tables + i * kConfigEntrySize;
    const uint8_t *vendor = reinterpret_cast<const uint8_t *>(tk_le32(e + 16));
    if (!record && same(e, kLogGuid, 16))
      record = vendor;
    if (!final_table && same(e, kFinalGuid, 16))
      final_table = vendor;
  }
  if (!record) {
    k.out.line("tpm_log", "none");
    return;
  }
  report_record(k, uint32_t(k.mem.to_physical(reinterpret_cast<uintptr_t>(record))), final_table);
}
