// Properties: iteration, lookup by name and by offset.
#include "lib/runtime.h"

#include "lib/fdt/fdt_internal.h"

using namespace fdt_internal;

namespace {

// The first property at or after `offset`, skipping NOPs; -FDT_ERR_NOTFOUND at the first
// node or end-of-node tag.
int next_property(const void *fdt, int offset) {
  uint32_t tag;
  int nextoffset;
  do {
    tag = fdt_next_tag(fdt, offset, &nextoffset);
    if (tag == FDT_END)
      return nextoffset >= 0 ? -FDT_ERR_BADSTRUCTURE : nextoffset;
    if (tag == FDT_PROP)
      return offset;
    offset = nextoffset;
  } while (tag == FDT_NOP);
  return -FDT_ERR_NOTFOUND;
}

const char *property_at(const void *fdt, int offset, int *lenp) {
  int err = check_prop_offset(fdt, offset);
  if (err < 0) {
    if (lenp)
      *lenp = err;
    return NULL;
  }
  const char *prop = struct_at(fdt, offset);
  if (lenp)
    *lenp = (int)fdt32_ld((const fdt32_t *)(prop + 4));
  return prop;
}

uint32_t property_nameoff(const char *prop) { return fdt32_ld((const fdt32_t *)(prop + 8)); }

bool string_matches(const void *fdt, uint32_t stroffset, const char *s, int len) {
  int slen;
  const char *p = fdt_get_string(fdt, (int)stroffset, &slen);
  return p && slen == len && memcmp(p, s, (size_t)len) == 0;
}

const char *find_property(const void *fdt, int nodeoffset, const char *name, int namelen, int *lenp,
                          int *poffset) {
  int offset;
  for (offset = fdt_first_property_offset(fdt, nodeoffset); offset >= 0;
       offset = fdt_next_property_offset(fdt, offset)) {
    const char *prop = property_at(fdt, offset, lenp);
    if (!prop) {
      offset = -FDT_ERR_INTERNAL;
      break;
    }
    if (string_matches(fdt, property_nameoff(prop), name, namelen)) {
      if (poffset)
        *poffset = offset;
      return prop;
    }
  }
  if (lenp)
    *lenp = offset;
  return NULL;
}

// Value of the property at `offset`, moved past the padding old trees put before values
// of 8 bytes or more.
const void *property_value(const void *fdt, int offset, const char *prop) {
  if (fdt_version(fdt) < 0x10 && (offset + PROP_HEADER_SIZE) % 8 != 0 &&
      fdt32_ld((const fdt32_t *)(prop + 4)) >= 8)
    return prop + PROP_HEADER_SIZE + 4;
  return prop + PROP_HEADER_SIZE;
}

}  // namespace

extern "C" int fdt_first_property_offset(const void *fdt, int nodeoffset) {
  int offset = check_node_offset(fdt, nodeoffset);
  if (offset < 0)
    return offset;
  return next_property(fdt, offset);
}

extern "C" int fdt_next_property_offset(const void *fdt, int offset) {
  offset = check_prop_offset(fdt, offset);
  if (offset < 0)
    return offset;
  return next_property(fdt, offset);
}

extern "C" const struct fdt_property *fdt_get_property_by_offset(const void *fdt, int offset,
                                                                 int *lenp) {
  // Old trees may pad the value, so a property record does not describe it.
  if (fdt_version(fdt) < 0x10) {
    if (lenp)
      *lenp = -FDT_ERR_BADVERSION;
    return NULL;
  }
  return (const struct fdt_property *)property_at(fdt, offset, lenp);
}

extern "C" const struct fdt_property *fdt_get_property_namelen(const void *fdt, int nodeoffset,
                                                               const char *name, int namelen,
                                                               int *lenp) {
  if (fdt_version(fdt) < 0x10) {
    if (lenp)
      *lenp = -FDT_ERR_BADVERSION;
    return NULL;
  }
  return (const struct fdt_property *)find_property(fdt, nodeoffset, name, namelen, lenp, NULL);
}

extern "C" const struct fdt_property *fdt_get_property(const void *fdt, int nodeoffset,
                                                       const char *name, int *lenp) {
  return fdt_get_property_namelen(fdt, nodeoffset, name, (int)strlen(name), lenp);
}

extern "C" const void *fdt_getprop_namelen(const void *fdt, int nodeoffset, const char *name,
                                           int namelen, int *lenp) {
  int poffset;
  const char *prop = find_property(fdt, nodeoffset, name, namelen, lenp, &poffset);
  if (!prop)
    return NULL;
  return property_value(fdt, poffset, prop);
}

extern "C" const void *fdt_getprop(const void *fdt, int nodeoffset, const char *name, int *lenp) {
  return fdt_getprop_namelen(fdt, nodeoffset, name, (int)strlen(name), lenp);
}

extern "C" const void *fdt_getprop_by_offset(const void *fdt, int offset, const char **namep,
                                             int *lenp) {
  const char *prop = property_at(fdt, offset, lenp);
  if (!prop)
    return NULL;
  if (namep) {
    int namelen;
    const char *name = fdt_get_string(fdt, (int)property_nameoff(prop), &namelen);
    if (!name) {
      if (lenp)
        *lenp = namelen;
      return NULL;
    }
    *namep = name;
  }
  return property_value(fdt, offset, prop);
}
