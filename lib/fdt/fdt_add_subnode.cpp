// Adding an empty subnode.
#include "lib/runtime.h"

#include "lib/fdt/fdt_internal.h"
#include "lib/fdt/fdt_splice.h"

using namespace fdt_internal;

// The new node becomes the parent's first subnode, after its properties; returns its
// offset.
extern "C" int fdt_add_subnode_namelen(void *fdt, int parentoffset, const char *name, int namelen) {
  int err = rw_probe(fdt);
  if (err < 0)
    return err;
  if (namelen < 0)
    return -FDT_ERR_BADVALUE;

  int offset = fdt_subnode_offset_namelen(fdt, parentoffset, name, namelen);
  if (offset >= 0)
    return -FDT_ERR_EXISTS;
  if (offset != -FDT_ERR_NOTFOUND)
    return offset;

  int nextoffset;
  uint32_t tag = fdt_next_tag(fdt, parentoffset, &nextoffset);
  if (tag != FDT_BEGIN_NODE)
    return -FDT_ERR_INTERNAL;
  do {
    offset = nextoffset;
    tag = fdt_next_tag(fdt, offset, &nextoffset);
  } while (tag == FDT_PROP || tag == FDT_NOP);

  uint32_t name_room = tag_align((uint32_t)namelen + 1);
  uint32_t nodelen = FDT_TAGSIZE + name_room + FDT_TAGSIZE;
  char *node = struct_at(fdt, offset);
  err = splice_struct(fdt, node, 0, nodelen);
  if (err)
    return err;
  fdt32_st(node, FDT_BEGIN_NODE);
  memset(node + FDT_TAGSIZE, 0, name_room);
  memcpy(node + FDT_TAGSIZE, name, (size_t)namelen);
  fdt32_st(node + nodelen - FDT_TAGSIZE, FDT_END_NODE);
  return offset;
}

extern "C" int fdt_add_subnode(void *fdt, int parentoffset, const char *name) {
  return fdt_add_subnode_namelen(fdt, parentoffset, name, (int)strlen(name));
}
