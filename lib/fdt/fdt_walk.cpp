// Walking the structure block: tags, nodes and bounds-checked access to its bytes.
#include <limits.h>
#include "lib/runtime.h"

#include "lib/fdt/fdt_internal.h"

using namespace fdt_internal;

namespace fdt_internal {

const char *struct_range(const void *fdt, uint64_t offset, uint64_t len) {
  uint64_t start = (uint64_t)fdt_off_dt_struct(fdt) + offset;
  if (start + len > fdt_totalsize(fdt))
    return NULL;
  if (fdt_version(fdt) >= 17 && offset + len > fdt_size_dt_struct(fdt))
    return NULL;
  return (const char *)fdt + start;
}

uint32_t struct_avail(const void *fdt, uint32_t offset) {
  uint64_t start = (uint64_t)fdt_off_dt_struct(fdt) + offset;
  uint64_t total = fdt_totalsize(fdt);
  if (start >= total)
    return 0;
  uint64_t avail = total - start;
  if (fdt_version(fdt) >= 17) {
    uint32_t size = fdt_size_dt_struct(fdt);
    if (offset >= size)
      return 0;
    if (size - offset < avail)
      avail = size - offset;
  }
  return (uint32_t)avail;
}

int check_node_offset(const void *fdt, int offset) {
  if (offset < 0 || offset % FDT_TAGSIZE != 0 ||
      fdt_next_tag(fdt, offset, &offset) != FDT_BEGIN_NODE)
    return -FDT_ERR_BADOFFSET;
  return offset;
}

int check_prop_offset(const void *fdt, int offset) {
  if (offset < 0 || offset % FDT_TAGSIZE != 0 || fdt_next_tag(fdt, offset, &offset) != FDT_PROP)
    return -FDT_ERR_BADOFFSET;
  return offset;
}

}  // namespace fdt_internal

extern "C" const void *fdt_offset_ptr(const void *fdt, int offset, unsigned int len) {
  if (offset < 0)
    return NULL;
  return struct_range(fdt, (uint64_t)offset, len);
}

// The tag at `startoffset`; *nextoffset receives the offset of the following tag. A tag
// that is unknown or runs past the structure block gives FDT_END with a negative
// *nextoffset (-FDT_ERR_TRUNCATED when not even the tag can be read).
extern "C" uint32_t fdt_next_tag(const void *fdt, int startoffset, int *nextoffset) {
  *nextoffset = -FDT_ERR_TRUNCATED;
  if (startoffset < 0)
    return FDT_END;
  // All of the tag, its name or its value must lie in the `avail` bytes from here.
  uint32_t avail = struct_avail(fdt, (uint32_t)startoffset);
  if (avail < FDT_TAGSIZE)
    return FDT_END;
  const char *tagp = struct_at(fdt, startoffset);
  uint32_t tag = fdt32_ld((const fdt32_t *)tagp);
  uint64_t size = FDT_TAGSIZE;

  *nextoffset = -FDT_ERR_BADSTRUCTURE;
  if (tag == FDT_BEGIN_NODE) {
    const char *name = tagp + FDT_TAGSIZE;
    const char *nul = (const char *)memchr(name, '\0', avail - FDT_TAGSIZE);
    if (!nul)
      return FDT_END;
    size += (uint64_t)(nul - name) + 1;
  } else if (tag == FDT_PROP) {
    if (avail < 2 * FDT_TAGSIZE)
      return FDT_END;
    uint32_t len = fdt32_ld((const fdt32_t *)(tagp + FDT_TAGSIZE));
    size = PROP_HEADER_SIZE + (uint64_t)len;
    // Before version 16 a value of 8 bytes or more starts on an 8-byte boundary.
    if (fdt_version(fdt) < 0x10 && len >= 8 && ((uint64_t)startoffset + PROP_HEADER_SIZE) % 8 != 0)
      size += 4;
    if (size > avail)
      return FDT_END;
  } else if (tag != FDT_END && tag != FDT_END_NODE && tag != FDT_NOP) {
    return FDT_END;
  }
  uint64_t offset = FDT_TAGALIGN((uint64_t)startoffset + size);
  if (offset > INT_MAX)
    return FDT_END;
  *nextoffset = (int)offset;
  return tag;
}

extern "C" int fdt_next_node(const void *fdt, int offset, int *depth) {
  int nextoffset = 0;
  uint32_t tag;

  if (offset >= 0) {
    nextoffset = check_node_offset(fdt, offset);
    if (nextoffset < 0)
      return nextoffset;
  }
  do {
    offset = nextoffset;
    tag = fdt_next_tag(fdt, offset, &nextoffset);
    if (tag == FDT_BEGIN_NODE) {
      if (depth)
        (*depth)++;
    } else if (tag == FDT_END_NODE) {
      if (depth && --(*depth) < 0)
        return nextoffset;
    } else if (tag == FDT_END) {
      if (nextoffset >= 0 || (nextoffset == -FDT_ERR_TRUNCATED && !depth))
        return -FDT_ERR_NOTFOUND;
      return nextoffset;
    }
  } while (tag != FDT_BEGIN_NODE);
  return offset;
}

extern "C" int fdt_first_subnode(const void *fdt, int offset) {
  int depth = 0;
  offset = fdt_next_node(fdt, offset, &depth);
  if (offset < 0 || depth != 1)
    return -FDT_ERR_NOTFOUND;
  return offset;
}

extern "C" int fdt_next_subnode(const void *fdt, int offset) {
  int depth = 1;
  // Skip the subnodes of this node, then expect a sibling at depth 1.
  do {
    offset = fdt_next_node(fdt, offset, &depth);
    if (offset < 0 || depth < 1)
      return -FDT_ERR_NOTFOUND;
  } while (depth > 1);
  return offset;
}
