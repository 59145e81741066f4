// Helpers shared by the device-tree routines. Internal: not part of the libfdt interface.
#ifndef VOREL_LIB_FDT_FDT_INTERNAL_H
#define VOREL_LIB_FDT_FDT_INTERNAL_H

#include <stdint.h>

#include "lib/fdt/libfdt.h"

namespace fdt_internal {

// Bytes of the header and of a memory-reservation entry.
constexpr uint32_t HEADER_SIZE = sizeof(struct fdt_header);
constexpr uint32_t RSV_ENTRY_SIZE = sizeof(struct fdt_reserve_entry);
constexpr uint32_t PROP_HEADER_SIZE = sizeof(struct fdt_property);

// Big-endian header word at byte offset `field` (the caller has checked alignment).
inline uint32_t header_word(const void *fdt, uint32_t field) {
  return fdt32_ld((const fdt32_t *)((const char *)fdt + field));
}

inline uint32_t tag_align(uint32_t x) {
  return (x + (FDT_TAGSIZE - 1)) & ~(uint32_t)(FDT_TAGSIZE - 1);
}

// The checks every read routine starts with: alignment, magic, version and a totalsize
// that fits an int. Returns totalsize, or a negative error.
int32_t ro_probe(const void *fdt);

// The read checks plus what an edit relies on: version 17 and the blocks in the standard
// order without overlap (memory reservations, structure, strings), all inside totalsize.
int rw_probe(void *fdt);

// Address of [offset, offset + len) of the structure block, or NULL when any of it lies
// outside the structure block or outside totalsize.
const char *struct_range(const void *fdt, uint64_t offset, uint64_t len);

// Bytes readable in the structure block from `offset` on (0 when it is outside).
uint32_t struct_avail(const void *fdt, uint32_t offset);

// Unchecked address of a structure-block offset.
inline char *struct_at(const void *fdt, int offset) {
  return (char *)fdt + fdt_off_dt_struct(fdt) + offset;
}

// Offset after the node's or property's tag at `offset`, or -FDT_ERR_BADOFFSET when no
// node (property) starts there.
int check_node_offset(const void *fdt, int offset);
int check_prop_offset(const void *fdt, int offset);

// Address of reservation entry n when all of it lies inside totalsize, else NULL.
const char *mem_rsv_entry(const void *fdt, int n);

// True when the blocks are not in the order reservations, structure, strings, each after
// the header and inside totalsize, with the given reservation and structure sizes.
bool blocks_misordered(const void *fdt, uint64_t mem_rsv_size, uint64_t struct_size);

}  // namespace fdt_internal

#endif
