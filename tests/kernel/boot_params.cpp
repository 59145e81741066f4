// What r2 points at: a flattened device tree (header, the root's cell sizes, "/chosen" and
// the memory nodes), an ATAG list, or something else.
#include "tests/kernel/kernel.h"

namespace {

// Tells from the first two words at r2 whether it points at a device tree or an ATAG list, and
// reports the contents. A tree passes tk_fdt_open, then tk_report_tree walks it with visit, which
// keeps the root's cell sizes in TreeWalk and adds the RAM ranges it finds to the context. The
// UEFI report comes after a walk without errors, when those ranges are in place. A malformed tree
// sets TK_STATUS_BROKEN and ends this part of the report.
constexpr uint32_t ATAG_CORE = 0x54410001, ATAG_MEM = 0x54410002, ATAG_NONE = 0;
constexpr uint32_t kMaxTree = 16u << 20;

// A string or a string list: ends in NUL, no empty strings, printable ASCII otherwise.
bool printable_string(const uint8_t *v, uint32_t len) {
  // The length test comes first, as v[len - 1] needs at least one byte.
  if (len == 0 || v[len - 1] != 0 || v[0] == 0)
    return false;
  for (uint32_t i = 0; i + 1 < len; i++) {
    // A NUL right after a NUL is an empty string: 61 00 62 00 passes as two strings, 61 00 00
    // fails at i = 1. The loop stops one short of len, so v[i + 1] stays inside the value.
    if (v[i] == 0 ? v[i + 1] == 0 : (v[i] < 0x20 || v[i] >= 0x7f))
      return false;
  }
  return true;
}

// Strings as text (the NULs between the strings of a list as \x00), 4 and 8 bytes as
// numbers, anything else as hex bytes.
void property_value(TkReport &out, const TkFdtProp &p, bool force_string) {
  if (force_string || printable_string(p.value, p.len))
    out.escaped(p.value, p.len && !p.value[p.len - 1] ? p.len - 1 : p.len);
  else if (p.len == 4)
    out.hex32(tk_be32(p.value));
  else if (p.len == 8)
    out.hex64(tk_be64(p.value));
  else
    out.hex_bytes(p.value, p.len > 128 ? 128 : p.len);
}

struct TreeWalk {
  TkContext *k;
  uint32_t address_cells = 2, size_cells = 1;  // the defaults when the root gives none
};

uint64_t read_cells(const uint8_t *p, uint32_t cells) {
  return cells == 2 ? tk_be64(p) : tk_be32(p);
}

void visit(void *ctx, const TkFdtProp &p) {
  TreeWalk &w = *static_cast<TreeWalk *>(ctx);
  TkReport &out = w.k->out;
  if (!*p.node) {
    const bool ac = tk_str_eq(p.name, "#address-cells"), sc = tk_str_eq(p.name, "#size-cells");
    if (!ac && !sc && !tk_str_eq(p.name, "model") && !tk_str_eq(p.name, "compatible"))
      return;
    // Kept for the memory nodes visited later, whose reg can't be split into entries without them.
    if ((ac || sc) && p.len == 4)
      (ac ? w.address_cells : w.size_cells) = tk_be32(p.value);
    out.str("root.").str(p.name).ch('=');
    property_value(out, p, false);
    out.end();
    return;
  }
  const bool chosen = tk_str_eq(p.node, "chosen");
  if (!chosen && !tk_str_starts(p.node, "memory"))
    return;
  out.str(p.node).ch('.').str(p.name).ch('=');
  property_value(out, p, chosen && tk_str_eq(p.name, "bootargs"));
  out.end();
  // RAM that later reads may use.
  const uint32_t ac = w.address_cells, sc = w.size_cells;
  if (!chosen && tk_str_eq(p.name, "reg") && (ac == 1 || ac == 2) && (sc == 1 || sc == 2)) {
    const uint32_t entry = (ac + sc) * 4;
    // With 2 address cells and 1 size cell an entry is 12 bytes, so a 24-byte reg gives two
    // ranges; a shorter rest at the end is ignored.
    for (uint32_t off = 0; off + entry <= p.len; off += entry)
      w.k->mem.add_range(read_cells(p.value + off, ac), read_cells(p.value + off + ac * 4, sc));
  }
}

void report_atags(TkContext &k, uint32_t addr) {
  uint32_t n = 0, mem = 0;
  // The limit of 64 ends the loop even when no terminator turns up, and n is left as the number of
  // tags stepped over.
  for (; n < 64 && k.mem.readable(addr, 8); n++) {
    const uint8_t *t = reinterpret_cast<const uint8_t *>(addr);
    const uint32_t words = tk_le32(t), tag = tk_le32(t + 4);
    if (tag == ATAG_NONE || words < 2)
      break;
    if (tag == ATAG_MEM && words >= 4 && k.mem.readable(addr, 16)) {
      k.out.str("atag_mem.")
          .dec(mem++)
          .ch('=')
          .hex32(tk_le32(t + 12))
          .ch(' ')
          .hex32(tk_le32(t + 8))
          .end();  // start, size
    }
    addr += words * 4;
  }
  k.out.line_dec("atags", n);
}

}  // namespace

void tk_report_boot_params(TkContext &k, uint32_t r2) {
  if ((r2 & 3) || !k.mem.readable(r2, 8)) {
    k.out.line("params", "unreadable");
    return;
  }
  const uint8_t *p = reinterpret_cast<const uint8_t *>(r2);
  if (tk_be32(p) == TK_FDT_MAGIC) {
    k.out.line("params", "fdt");
    // readable has placed r2 inside the window, so the difference can't go below zero. A window
    // ending at 0x80000000 with r2 at 0x7ff00000 gives 1 MiB, under the 16 MiB cap.
    uint64_t limit = k.mem.window_end - r2;
    if (limit > kMaxTree)
      limit = kMaxTree;
    TkFdt fdt;
    if (const char *error = tk_fdt_open(p, uint32_t(limit), &fdt)) {
      k.out.line("fdt", "bad");
      k.out.line("fdt_error", error);
      k.status |= TK_STATUS_BROKEN;
      return;
    }
    tk_report_tree(k, fdt);
  } else if (tk_le32(p + 4) == ATAG_CORE) {
    k.out.line("params", "atags");
    report_atags(k, r2);
  } else {
    k.out.line("params", "unknown");
    k.out.line_hex32("params_word", tk_le32(p));
  }
}

void tk_report_tree(TkContext &k, const TkFdt &fdt) {
  k.out.line_dec("fdt_version", fdt.version);
  k.out.line_dec("fdt_last_comp_version", fdt.last_comp_version);
  k.out.line_dec("fdt_totalsize", fdt.totalsize);
  k.out.line_dec("fdt_rsvmap_entries", fdt.rsvmap_entries);
  k.out.line_dec("fdt_aligned8", (reinterpret_cast<uintptr_t>(fdt.base) & 7) == 0);
  k.out.line_hex32("fdt_crc32", k.crc.update(0, fdt.base, fdt.totalsize));
  TreeWalk w;
  w.k = &k;
  if (const char *error = tk_fdt_walk(fdt, visit, &w)) {
    k.out.line("fdt", "bad");
    k.out.line("fdt_error", error);
    k.status |= TK_STATUS_BROKEN;
    return;
  }
  k.out.line("fdt", "ok");
  tk_report_uefi(k, fdt);
}
