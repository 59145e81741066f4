// Setting properties: resized or added in place (fdt_setprop), or overwritten without
// changing their size (fdt_setprop_inplace).
#include "lib/runtime.h"

#include "lib/fdt/fdt_internal.h"
#include "lib/fdt/fdt_splice.h"

using namespace fdt_internal;

namespace {

// Gives the existing property `name` room for `len` bytes of value.
int resize_property(void *fdt, int nodeoffset, const char *name, uint32_t len, char **prop) {
  int oldlen;
  *prop = (char *)fdt_get_property(fdt, nodeoffset, name, &oldlen);
  if (!*prop)
    return oldlen;
  int err =
      splice_struct(fdt, *prop + PROP_HEADER_SIZE, tag_align((uint32_t)oldlen), tag_align(len));
  if (err)
    return err;
  fdt32_st(*prop + 4, len);
  return 0;
}

// Adds `name` as the node's first property, with room for `len` bytes of value.
int add_property(void *fdt, int nodeoffset, const char *name, uint32_t len, char **prop) {
  int nextoffset = check_node_offset(fdt, nodeoffset);
  if (nextoffset < 0)
    return nextoffset;
  bool allocated;
  int nameoff = find_add_string(fdt, name, &allocated);
  if (nameoff < 0)
    return nameoff;
  *prop = struct_at(fdt, nextoffset);
  int err = splice_struct(fdt, *prop, 0, PROP_HEADER_SIZE + tag_align(len));
  if (err) {
    if (allocated)
      del_last_string(fdt, name);
    return err;
  }
  fdt32_st(*prop, FDT_PROP);
  fdt32_st(*prop + 4, len);
  fdt32_st(*prop + 8, (uint32_t)nameoff);
  return 0;
}

}  // namespace

extern "C" int fdt_setprop(void *fdt, int nodeoffset, const char *name, const void *val, int len) {
  int err = rw_probe(fdt);
  if (err < 0)
    return err;
  if (len < 0)
    return -FDT_ERR_BADVALUE;
  char *prop;
  err = resize_property(fdt, nodeoffset, name, (uint32_t)len, &prop);
  if (err == -FDT_ERR_NOTFOUND)
    err = add_property(fdt, nodeoffset, name, (uint32_t)len, &prop);
  if (err)
    return err;
  char *data = prop + PROP_HEADER_SIZE;
  memset(data + len, 0, tag_align((uint32_t)len) - (uint32_t)len);
  if (len)
    memcpy(data, val, (size_t)len);
  return 0;
}

extern "C" int fdt_setprop_inplace_namelen_partial(void *fdt, int nodeoffset, const char *name,
                                                   int namelen, uint32_t idx, const void *val,
                                                   int len) {
  int proplen;
  char *value = (char *)fdt_getprop_namelen_w(fdt, nodeoffset, name, namelen, &proplen);
  if (!value)
    return proplen;
  if (len < 0 || (uint64_t)(uint32_t)proplen < (uint64_t)idx + (uint32_t)len)
    return -FDT_ERR_NOSPACE;
  memcpy(value + idx, val, (size_t)len);
  return 0;
}

extern "C" int fdt_setprop_inplace(void *fdt, int nodeoffset, const char *name, const void *val,
                                   int len) {
  int proplen;
  const void *value = fdt_getprop(fdt, nodeoffset, name, &proplen);
  if (!value)
    return proplen;
  if (proplen != len)
    return -FDT_ERR_NOSPACE;
  return fdt_setprop_inplace_namelen_partial(fdt, nodeoffset, name, (int)strlen(name), 0, val, len);
}
