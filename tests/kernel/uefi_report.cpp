// What a UEFI start hands over in "/chosen": the memory map, the system table with its
// configuration tables, and the initrd range (the stub's, or a classic loader's).
#include "tests/kernel/kernel.h"

namespace {

constexpr uint64_t kSystemTableSignature = 0x5453595320494249ull;  // "IBI SYST"
constexpr uint32_t kSystabSize = 72, kConfigEntrySize = 20, kMaxTables = 64;
constexpr uint32_t kTableDump = 128;

bool chosen_u64(const TkFdt &fdt, const char *name, uint64_t *v) {
  uint32_t len;
  const uint8_t *p = tk_fdt_get(fdt, "chosen", name, &len);
  // A property of any other length counts as absent, so tk_be64 reads exactly the bytes the
  // property has.
  if (!p || len != 8)
    return false;
  *v = tk_be64(p);
  return true;
}

bool chosen_u32(const TkFdt &fdt, const char *name, uint32_t *v) {
  uint32_t len;
  const uint8_t *p = tk_fdt_get(fdt, "chosen", name, &len);
  if (!p || len != 4)
    return false;
  *v = tk_be32(p);
  return true;
}

// Marks the run as broken but does not stop it. Callers return straight after it, so one bad item
// ends its own section while the later sections still report.
void broken(TkContext &k, const char *key, const char *what) {
  k.out.line(key, what);
  k.status |= TK_STATUS_BROKEN;
}

void type_of(TkContext &k, const char *what, uint64_t addr) {
  k.out.str("efi_mmap_type.").str(what).ch('=');
  if (const uint8_t *d = k.mem.descriptor_of(addr))
    k.out.dec(tk_le32(d + TK_DESC_TYPE));
  else
    k.out.str("none");
  k.out.end();
}

void report_memory_map(TkContext &k, const TkFdt &fdt) {
  uint64_t start;
  uint32_t size, desc_size, desc_ver;
  if (!chosen_u64(fdt, "vorel,uefi-mmap-start", &start) ||
      !chosen_u32(fdt, "vorel,uefi-mmap-size", &size) ||
      !chosen_u32(fdt, "vorel,uefi-mmap-desc-size", &desc_size) ||
      !chosen_u32(fdt, "vorel,uefi-mmap-desc-ver", &desc_ver))
    return broken(k, "efi_mmap", "missing");
  // The lower bound makes every field read below, up to the attributes at offset 32, lie inside
  // its descriptor. It also rules out a step of zero, with which the counting loop would never
  // finish.
  if (desc_size < TK_DESC_MIN_SIZE || desc_size > 4096)
    return broken(k, "efi_mmap", "bad-descriptor-size");
  uint32_t entries = 0, rest = size;
  // Divides by repeated subtraction and leaves the remainder in rest: a size of 100 with 48-byte
  // descriptors gives 2 entries and a rest of 4, which is then refused.
  for (; rest >= desc_size; rest -= desc_size)
    entries++;
  if (rest)
    return broken(k, "efi_mmap", "size-not-a-multiple");
  if (!k.mem.readable(start, size))
    return broken(k, "efi_mmap", "unreadable");
  k.out.line("efi_mmap", "ok");
  k.out.line_dec("efi_mmap_entries", entries);
  const uint8_t *map = reinterpret_cast<const uint8_t *>(uint32_t(start));
  for (uint32_t i = 0; i < entries; i++) {
    // The step is the size the tree states, not TK_DESC_MIN_SIZE, because firmware may use
    // descriptors longer than the fields known here.
    const uint8_t *d = map + i * desc_size;
    k.out.str("efi_mmap.")
        .dec(i)
        .ch('=')
        .dec(tk_le32(d + TK_DESC_TYPE))
        .ch(' ')
        .hex64(tk_le64(d + TK_DESC_PHYS))
        .ch(' ')
        .hex64(tk_le64(d + TK_DESC_PAGES))
        .ch(' ')
        .hex64(tk_le64(d + TK_DESC_ATTR))
        .ch(' ')
        .hex64(tk_le64(d + TK_DESC_VIRT))
        .end();
  }
  // From here on, reads are checked against the map.
  k.mem.mmap = map;
  k.mem.mmap_size = size;
  k.mem.desc_size = desc_size;
  // These lookups must follow the three assignments above, since descriptor_of needs the map, its
  // size and its descriptor size.
  type_of(k, "kernel", k.load);
  type_of(k, "tree", reinterpret_cast<uintptr_t>(fdt.base));
  type_of(k, "mmap", start);
}

// Writes the usual text form without ending the line, so the caller adds its key before and end()
// after. Stored bytes b0 9c 79 b7 come out as "b7799cb0".
void guid(TkReport &out, const uint8_t *g) {
  static const char kHex[] = "0123456789abcdef";
  // Data1, Data2 and Data3 are little-endian numbers, Data4 eight bytes.
  const uint8_t order[16] = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};
  for (int i = 0; i < 16; i++) {
    // The positions count bytes, not digits, which gives groups of 8, 4, 4, 4 and 12 digits.
    if (i == 4 || i == 6 || i == 8 || i == 10)
      out.ch('-');
    const uint8_t b = g[order[i]];
    out.ch(kHex[b >> 4]).ch(kHex[b & 15]);
  }
}

void report_system_table(TkContext &k, const TkFdt &fdt) {
  uint64_t addr;
  // A missing system table is passed over without a line and without setting the broken status.
  if (!chosen_u64(fdt, "vorel,uefi-system-table", &addr))
    return;
  if (!k.mem.readable(addr, kSystabSize))
    return broken(k, "efi_systab", "unreadable");
  const uint8_t *st = reinterpret_cast<const uint8_t *>(uint32_t(addr));
  // The signature is printed before it is compared, so a wrong one can be read in the report.
  k.out.str("efi_systab_signature=").escaped(st, 8).end();
  if (tk_le64(st) != kSystemTableSignature)
    return broken(k, "efi_systab", "bad-signature");
  k.out.line("efi_systab", "ok");
  type_of(k, "systab", addr);
  k.out.line_hex32("efi_systab_revision", tk_le32(st + 8));
  const uint32_t count = tk_le32(st + 64), tables = tk_le32(st + 68);
  // The pointer in the system table may be a virtual address once the runtime map has been set, so
  // it is translated before anything is read through it. Both forms are reported.
  const uint64_t phys = k.mem.to_physical(tables);
  k.out.line_dec("efi_tables", count);
  k.out.line_hex32("efi_tables_ptr", tables);
  k.out.str("efi_tables_phys=").hex64(phys).end();
  // The count is tested first: with at most 64 entries of 20 bytes the product stays within 1280
  // and cannot wrap before readable() sees it.
  if (count > kMaxTables || !k.mem.readable(phys, count * kConfigEntrySize))
    return broken(k, "efi_tables_list", "unreadable");
  for (uint32_t i = 0; i < count; i++) {
    const uint8_t *e = reinterpret_cast<const uint8_t *>(uint32_t(phys)) + i * kConfigEntrySize;
    const uint32_t vendor = tk_le32(e + 16);
    k.out.str("efi_table.").dec(i).str(".guid=");
    guid(k.out, e);
    k.out.end();
    k.out.str("efi_table.").dec(i).str(".addr=").hex32(vendor).end();
    // A table pointer without 128 readable bytes behind it only loses its ".bytes" line; the run
    // is not marked broken for it.
    if (k.mem.readable(vendor, kTableDump)) {
      k.out.str("efi_table.")
          .dec(i)
          .str(".bytes=")
          .hex_bytes(reinterpret_cast<const uint8_t *>(vendor), kTableDump)
          .end();
    }
  }
  // Must stay behind the readability check above, because the callee reads all count entries
  // without checking them again.
  tk_report_tpm_log(k, reinterpret_cast<const uint8_t *>(uint32_t(phys)), count);
}

// The initrd range from the /chosen properties `start_name` and `end_name`: its size and
// CRC-32 as `key`_size and `key`_crc32, and with `with_type` its memory-map type.
void report_initrd(TkContext &k, const TkFdt &fdt, const char *start_name, const char *end_name,
                   const char *key, bool with_type) {
  uint64_t start, end;
  const bool has_start = chosen_u64(fdt, start_name, &start);
  const bool has_end = chosen_u64(fdt, end_name, &end);
  // No property at all means there is no initrd to report, while just one of the pair is an error.
  if (!has_start && !has_end)
    return;
  // A reversed range has to be refused here, as end - start is unsigned and would wrap to a huge
  // size. Equal ends pass and give a size of 0.
  if (!has_start || !has_end || end < start)
    return broken(k, key, "bad-range");
  k.out.str(key).str("_size=").hex64(end - start).end();
  if (!k.mem.readable(start, end - start))
    return broken(k, key, "unreadable");
  if (with_type)
    type_of(k, "initrd", start);
  k.out.str(key)
      .str("_crc32=")
      .hex32(k.crc.update(0, reinterpret_cast<const uint8_t *>(uint32_t(start)),
                          uint32_t(end - start)))
      .end();
}

}  // namespace

void tk_report_uefi(TkContext &k, const TkFdt &fdt) {
  uint32_t len;
  // Either property is enough to expect a full UEFI hand-over, so a tree that has only the system
  // table still gets "efi_mmap=missing" and the broken status.
  const bool uefi = tk_fdt_get(fdt, "chosen", "vorel,uefi-system-table", &len) ||
                    tk_fdt_get(fdt, "chosen", "vorel,uefi-mmap-start", &len);
  // The memory map goes first because it installs the descriptors that later address translation
  // and type lookups depend on.
  if (uefi)
    report_memory_map(k, fdt);
  if (uefi)
    report_system_table(k, fdt);
  report_initrd(k, fdt, "vorel,initrd-start", "vorel,initrd-end", "initrd", true);
  // What a classic loader writes (bootz with an initrd).
  report_initrd(k, fdt, "linux,initrd-start", "linux,initrd-end", "classic_initrd", false);
}
