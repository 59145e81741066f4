// Node names, subnodes by name, paths and aliases.
#include "lib/runtime.h"

#include "lib/fdt/fdt_internal.h"

using namespace fdt_internal;

namespace {

// True when the node's name is s[0, len), or is s followed by "@unit" and s has no '@'.
bool node_name_matches(const void *fdt, int offset, const char *s, int len) {
  int olen;
  const char *p = fdt_get_name(fdt, offset, &olen);
  if (!p || olen < len)
    return false;
  if (memcmp(p, s, (size_t)len) != 0)
    return false;
  if (p[len] == '\0')
    return true;
  return p[len] == '@' && !memchr(s, '@', (size_t)len);
}

}  // namespace

extern "C" const char *fdt_get_name(const void *fdt, int nodeoffset, int *lenp) {
  int err = ro_probe(fdt);
  const char *name;

  if (err < 0)
    goto fail;
  err = check_node_offset(fdt, nodeoffset);
  if (err < 0)
    goto fail;
  // check_node_offset found the terminating NUL inside the structure block.
  name = struct_at(fdt, nodeoffset) + FDT_TAGSIZE;
  if (fdt_version(fdt) < 0x10) {
    // Old trees store full paths: give the last component, as in version 16.
    const char *leaf = strrchr(name, '/');
    if (!leaf) {
      err = -FDT_ERR_BADSTRUCTURE;
      goto fail;
    }
    name = leaf + 1;
  }
  if (lenp)
    *lenp = (int)strlen(name);
  return name;

fail:
  if (lenp)
    *lenp = err;
  return NULL;
}

extern "C" int fdt_subnode_offset_namelen(const void *fdt, int offset, const char *name,
                                          int namelen) {
  int depth;
  int err = ro_probe(fdt);
  if (err < 0)
    return err;
  for (depth = 0; offset >= 0 && depth >= 0; offset = fdt_next_node(fdt, offset, &depth)) {
    if (depth == 1 && node_name_matches(fdt, offset, name, namelen))
      return offset;
  }
  if (depth < 0)
    return -FDT_ERR_NOTFOUND;
  return offset;
}

extern "C" int fdt_subnode_offset(const void *fdt, int parentoffset, const char *name) {
  return fdt_subnode_offset_namelen(fdt, parentoffset, name, (int)strlen(name));
}

extern "C" int fdt_path_offset_namelen(const void *fdt, const char *path, int namelen) {
  const char *end = path + namelen;
  const char *p = path;
  int offset = 0;
  int err = ro_probe(fdt);
  if (err < 0)
    return err;

  // A path that does not start with '/' starts with an alias.
  if (namelen <= 0 || *path != '/') {
    const char *q = namelen > 0 ? (const char *)memchr(path, '/', (size_t)namelen) : NULL;
    if (!q)
      q = end;
    const char *alias = fdt_get_alias_namelen(fdt, p, (int)(q - p));
    if (!alias)
      return -FDT_ERR_BADPATH;
    offset = fdt_path_offset(fdt, alias);
    p = q;
  }

  while (p < end) {
    while (*p == '/') {
      p++;
      if (p == end)
        return offset;
    }
    const char *q = (const char *)memchr(p, '/', (size_t)(end - p));
    if (!q)
      q = end;
    offset = fdt_subnode_offset_namelen(fdt, offset, p, (int)(q - p));
    if (offset < 0)
      return offset;
    p = q;
  }
  return offset;
}

extern "C" int fdt_path_offset(const void *fdt, const char *path) {
  return fdt_path_offset_namelen(fdt, path, (int)strlen(path));
}

// The value of the alias when it is a full path: a NUL-terminated string starting with
// '/' (anything else would be read past its end or looked up as an alias again).
extern "C" const char *fdt_get_alias_namelen(const void *fdt, const char *name, int namelen) {
  int aliases = fdt_path_offset(fdt, "/aliases");
  if (aliases < 0)
    return NULL;
  int len;
  const char *value = (const char *)fdt_getprop_namelen(fdt, aliases, name, namelen, &len);
  if (!value || len < 2 || value[0] != '/' || !memchr(value, '\0', (size_t)len))
    return NULL;
  return value;
}

extern "C" const char *fdt_get_alias(const void *fdt, const char *name) {
  return fdt_get_alias_namelen(fdt, name, (int)strlen(name));
}
