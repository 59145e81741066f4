// Growing and shrinking the blocks of a tree inside its totalsize. The tree has passed
// rw_probe: blocks in the standard order, inside totalsize.
#ifndef VOREL_LIB_FDT_FDT_SPLICE_H
#define VOREL_LIB_FDT_FDT_SPLICE_H

#include <stdint.h>

namespace fdt_internal {

// Replaces `oldn` reservation entries at `re` by room for `newn`.
int splice_mem_rsv(void *fdt, char *re, uint32_t oldn, uint32_t newn);

// Replaces `oldlen` bytes of the structure block at `p` by `newlen` bytes (contents of the
// new bytes left to the caller).
int splice_struct(void *fdt, char *p, uint32_t oldlen, uint32_t newlen);

// Offset of `s` in the strings block, appending it when it is not there yet (*allocated
// then set); negative error when it does not fit.
int find_add_string(void *fdt, const char *s, bool *allocated);

// Takes back the string that find_add_string appended last.
void del_last_string(void *fdt, const char *s);

}  // namespace fdt_internal

#endif
