// Moving the tail of a tree to make room in, or take room out of, one of its blocks.
#include "lib/runtime.h"

#include "lib/fdt/fdt_internal.h"
#include "lib/fdt/fdt_splice.h"

namespace fdt_internal {

namespace {

// Bytes in use: the strings block is the last block.
uint32_t data_size(const void *fdt) { return fdt_off_dt_strings(fdt) + fdt_size_dt_strings(fdt); }

int splice(void *fdt, char *p, uint32_t oldlen, uint32_t newlen) {
  char *base = (char *)fdt;
  uint32_t end = data_size(fdt);
  if (p < base || (uint64_t)(p - base) + oldlen > end)
    return -FDT_ERR_BADOFFSET;
  uint32_t pos = (uint32_t)(p - base);
  if ((uint64_t)end - oldlen + newlen > fdt_totalsize(fdt))
    return -FDT_ERR_NOSPACE;
  memmove(p + newlen, p + oldlen, end - pos - oldlen);
  return 0;
}

}  // namespace

int splice_mem_rsv(void *fdt, char *re, uint32_t oldn, uint32_t newn) {
  int err = splice(fdt, re, oldn * RSV_ENTRY_SIZE, newn * RSV_ENTRY_SIZE);
  if (err)
    return err;
  uint32_t delta = (newn - oldn) * RSV_ENTRY_SIZE;
  fdt_set_off_dt_struct(fdt, fdt_off_dt_struct(fdt) + delta);
  fdt_set_off_dt_strings(fdt, fdt_off_dt_strings(fdt) + delta);
  return 0;
}

int splice_struct(void *fdt, char *p, uint32_t oldlen, uint32_t newlen) {
  // Keep the change inside the structure block, whatever the caller's offsets were.
  char *start = (char *)fdt + fdt_off_dt_struct(fdt);
  if (p < start || (uint64_t)(p - start) + oldlen > fdt_size_dt_struct(fdt))
    return -FDT_ERR_BADOFFSET;
  int err = splice(fdt, p, oldlen, newlen);
  if (err)
    return err;
  uint32_t delta = newlen - oldlen;
  fdt_set_size_dt_struct(fdt, fdt_size_dt_struct(fdt) + delta);
  fdt_set_off_dt_strings(fdt, fdt_off_dt_strings(fdt) + delta);
  return 0;
}

int find_add_string(void *fdt, const char *s, bool *allocated) {
  char *strtab = (char *)fdt + fdt_off_dt_strings(fdt);
  uint32_t tabsize = fdt_size_dt_strings(fdt);
  size_t len = strlen(s) + 1;

  *allocated = false;
  // Any NUL-terminated tail of an existing name will do.
  if (len <= tabsize) {
    for (uint32_t off = 0; off <= tabsize - len; off++) {
      if (strtab[off] == s[0] && memcmp(strtab + off, s, len) == 0)
        return (int)off;
    }
  }
  if (len > INT32_MAX)
    return -FDT_ERR_NOSPACE;
  int err = splice(fdt, strtab + tabsize, 0, (uint32_t)len);
  if (err)
    return err;
  fdt_set_size_dt_strings(fdt, tabsize + (uint32_t)len);
  memcpy(strtab + tabsize, s, len);
  *allocated = true;
  return (int)tabsize;
}

void del_last_string(void *fdt, const char *s) {
  fdt_set_size_dt_strings(fdt, fdt_size_dt_strings(fdt) - (uint32_t)(strlen(s) + 1));
}

}  // namespace fdt_internal
