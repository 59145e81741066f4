// The strings block: property names by offset.
#include "lib/runtime.h"

#include "lib/fdt/fdt_internal.h"

using namespace fdt_internal;

// The NUL-terminated string at `stroffset` in the strings block, which must end inside the
// block (and inside totalsize); *lenp receives its length or a negative error.
extern "C" const char *fdt_get_string(const void *fdt, int stroffset, int *lenp) {
  int err;
  int32_t total = ro_probe(fdt);
  const char *s;
  const char *nul;
  uint64_t start;
  uint64_t len;

  err = total;
  if (total < 0)
    goto fail;
  err = -FDT_ERR_BADOFFSET;
  if (stroffset < 0)
    goto fail;
  start = (uint64_t)fdt_off_dt_strings(fdt) + (uint32_t)stroffset;
  if (start >= (uint64_t)total)
    goto fail;
  len = (uint64_t)total - start;
  if (fdt_version(fdt) >= 17) {
    uint32_t size = fdt_size_dt_strings(fdt);
    if ((uint32_t)stroffset >= size)
      goto fail;
    if (size - (uint32_t)stroffset < len)
      len = size - (uint32_t)stroffset;
  }
  s = (const char *)fdt + start;
  nul = (const char *)memchr(s, '\0', (size_t)len);
  if (!nul) {
    err = -FDT_ERR_TRUNCATED;
    goto fail;
  }
  if (lenp)
    *lenp = (int)(nul - s);
  return s;

fail:
  if (lenp)
    *lenp = err;
  return NULL;
}

extern "C" const char *fdt_string(const void *fdt, int stroffset) {
  return fdt_get_string(fdt, stroffset, NULL);
}
