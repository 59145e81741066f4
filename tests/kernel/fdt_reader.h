// A tiny flattened-device-tree reader for the test kernel: header checks and one walk over
// the structure block that hands each property of the root and of its direct children to a
// visitor. Every read is bounds-checked against the header's sizes.
#pragma once
#include <stdint.h>

inline uint32_t tk_be32(const uint8_t *p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}
inline uint64_t tk_be64(const uint8_t *p) { return uint64_t(tk_be32(p)) << 32 | tk_be32(p + 4); }
inline uint32_t tk_le32(const uint8_t *p) {
  return p[0] | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
inline uint64_t tk_le64(const uint8_t *p) { return tk_le32(p) | uint64_t(tk_le32(p + 4)) << 32; }

constexpr uint32_t TK_FDT_MAGIC = 0xd00dfeed;

struct TkFdt {
  const uint8_t *base;
  uint32_t totalsize, version, last_comp_version;
  uint32_t off_struct, size_struct, off_strings, size_strings, off_rsvmap;
  uint32_t rsvmap_entries;
};

// One property: node is "" for the root, else the name of a child of the root.
struct TkFdtProp {
  const char *node;
  const char *name;
  const uint8_t *value;
  uint32_t len;
};

// Checks the header of the tree at base, which may span at most limit bytes. Returns null
// and fills fdt, or returns what is wrong.
const char *tk_fdt_open(const uint8_t *base, uint32_t limit, TkFdt *fdt);

// Walks the structure block. visit(ctx, prop) is called for each property of the root and
// of its children. Returns null, or what is wrong with the structure.
const char *tk_fdt_walk(const TkFdt &fdt, void (*visit)(void *ctx, const TkFdtProp &prop),
                        void *ctx);

// The value of a property of a child of the root (node given without "/"), or null.
const uint8_t *tk_fdt_get(const TkFdt &fdt, const char *node, const char *name, uint32_t *len);

bool tk_str_eq(const char *a, const char *b);
bool tk_str_starts(const char *s, const char *prefix);
