/*
 * Checks a flattened device tree and reads its properties in place, without copying. tk_fdt_open
 * has to succeed first: it fills TkFdt with offsets that lie within totalsize, and tk_fdt_walk
 * relies on them without checking again. tk_fdt_get is a walk with a visitor that compares names.
 * Errors come back as constant strings, with null for success.
 */
#include "tests/kernel/fdt_reader.h"

namespace {

constexpr uint32_t FDT_BEGIN_NODE = 1, FDT_END_NODE = 2, FDT_PROP = 3, FDT_NOP = 4, FDT_END = 9;
constexpr uint32_t kHeaderSize = 40;

uint32_t align4(uint32_t v) { return (v + 3) & ~3u; }

// Length of the NUL-terminated text at p, or -1 when no NUL comes before end.
int32_t bounded_strlen(const uint8_t *p, const uint8_t *end) {
  for (const uint8_t *q = p; q < end; q++) {
    if (!*q)
      return int32_t(q - p);
  }
  return -1;
}

}  // namespace

bool tk_str_eq(const char *a, const char *b) {
  while (*a && *a == *b) {
    a++;
    b++;
  }
  return *a == *b;
}

bool tk_str_starts(const char *s, const char *prefix) {
  while (*prefix) {
    // If s ends first, its NUL differs from the prefix character, so the loop returns before
    // reading past the end of s.
    if (*s++ != *prefix++)
      return false;
  }
  return true;
}

const char *tk_fdt_open(const uint8_t *base, uint32_t limit, TkFdt *fdt) {
  if (limit < kHeaderSize)
    return "header out of reach";
  if (tk_be32(base) != TK_FDT_MAGIC)
    return "bad magic";
  fdt->base = base;
  fdt->totalsize = tk_be32(base + 4);
  fdt->off_struct = tk_be32(base + 8);
  fdt->off_strings = tk_be32(base + 12);
  fdt->off_rsvmap = tk_be32(base + 16);
  fdt->version = tk_be32(base + 20);
  fdt->last_comp_version = tk_be32(base + 24);
  fdt->size_strings = tk_be32(base + 32);
  fdt->size_struct = tk_be32(base + 36);
  const uint32_t size = fdt->totalsize;
  if (size < kHeaderSize || size > limit)
    return "totalsize out of range";
  if (fdt->version < 17)
    return "version below 17";
  // Subtracting after the offset check avoids a sum that could wrap: offset 0x40 plus size
  // 0xfffffff0 would come out as 0x30 and seem to fit.
  if (fdt->off_struct > size || fdt->size_struct > size - fdt->off_struct)
    return "structure block outside the tree";
  if (fdt->off_strings > size || fdt->size_strings > size - fdt->off_strings)
    return "strings block outside the tree";
  if (fdt->off_rsvmap < kHeaderSize || fdt->off_rsvmap > size || (fdt->off_rsvmap & 7))
    return "reservation map misplaced";
  fdt->rsvmap_entries = 0;
  for (uint32_t off = fdt->off_rsvmap;; off += 16) {
    // off never exceeds size, since it starts at or below it and moves by 16 only when that much
    // is left; the subtraction therefore can't wrap.
    if (size - off < 16)
      return "reservation map unterminated";
    if (tk_be64(base + off) == 0 && tk_be64(base + off + 8) == 0)
      break;
    fdt->rsvmap_entries++;
  }
  return nullptr;
}

const char *tk_fdt_walk(const TkFdt &fdt, void (*visit)(void *ctx, const TkFdtProp &prop),
                        void *ctx) {
  const uint8_t *strings = fdt.base + fdt.off_strings;
  const uint8_t *strings_end = strings + fdt.size_strings;
  const uint32_t end = fdt.off_struct + fdt.size_struct;
  uint32_t p = fdt.off_struct;
  uint32_t depth = 0;
  const char *child = "";
  for (;;) {
    // Rounding up to 4 can carry p past end, and end - p then wraps to a huge number. With end 102
    // and p 104 the first test lets it through and p > end catches it.
    if (end - p < 4 || p > end)
      return "structure block ends without FDT_END";
    const uint32_t token = tk_be32(fdt.base + p);
    p += 4;
    switch (token) {
      case FDT_BEGIN_NODE: {
        const int32_t n = bounded_strlen(fdt.base + p, fdt.base + end);
        if (n < 0)
          return "node name runs past the structure block";
        if (depth == 0 && n != 0)
          return "root node has a name";
        // Depth is still that of the parent here, so 1 means a direct child of the root. The name
        // stays in the tree, and visitors get a pointer to it.
        if (depth == 1)
          child = reinterpret_cast<const char *>(fdt.base + p);
        depth++;
        p = align4(p + uint32_t(n) + 1);
        break;
      }
      case FDT_END_NODE:
        if (depth == 0)
          return "FDT_END_NODE without a node";
        depth--;
        break;
      case FDT_PROP: {
        if (end - p < 8 || p > end)
          return "property header runs past the structure block";
        const uint32_t len = tk_be32(fdt.base + p), nameoff = tk_be32(fdt.base + p + 4);
        p += 8;
        if (len > end - p)
          return "property value runs past the structure block";
        if (depth == 0)
          return "property outside a node";
        if (nameoff >= fdt.size_strings || bounded_strlen(strings + nameoff, strings_end) < 0)
          return "property name outside the strings block";
        // Depth 1 is the root and 2 its children. Properties further down are checked like the
        // others but not handed out.
        if (depth <= 2) {
          const TkFdtProp prop = {depth == 1 ? "" : child,
                                  reinterpret_cast<const char *>(strings + nameoff), fdt.base + p,
                                  len};
          visit(ctx, prop);
        }
        // Values are padded to 4 bytes: one of 5 bytes at offset 100 ends at 105, and the next
        // token is at 108.
        p = align4(p + len);
        break;
      }
      case FDT_NOP:
        break;
      case FDT_END:
        return depth == 0 ? nullptr : "FDT_END inside a node";
      default:
        return "unknown token";
    }
  }
}

namespace {
struct GetQuery {
  const char *node, *name;
  const uint8_t *value;
  uint32_t len;
};
}  // namespace

const uint8_t *tk_fdt_get(const TkFdt &fdt, const char *node, const char *name, uint32_t *len) {
  GetQuery q = {node, name, nullptr, 0};
  tk_fdt_walk(
      fdt,
      [](void *ctx, const TkFdtProp &prop) {
        GetQuery *q = static_cast<GetQuery *>(ctx);
        // The first match wins. An empty property still gives a non-null value with length 0,
        // which tells it apart from a missing one.
        if (!q->value && tk_str_eq(prop.node, q->node) && tk_str_eq(prop.name, q->name)) {
          q->value = prop.value;
          q->len = prop.len;
        }
      },
      &q);
  *len = q.len;
  return q.value;
}
