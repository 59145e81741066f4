// The memory-reservation block: a list of (address, size) entries ended by one of size 0.
#include "lib/fdt/fdt_internal.h"
#include "lib/fdt/fdt_splice.h"

using namespace fdt_internal;

namespace fdt_internal {

const char *mem_rsv_entry(const void *fdt, int n) {
  if (n < 0)
    return NULL;
  uint64_t start = (uint64_t)fdt_off_mem_rsvmap(fdt) + (uint64_t)n * RSV_ENTRY_SIZE;
  if (start + RSV_ENTRY_SIZE > fdt_totalsize(fdt))
    return NULL;
  return (const char *)fdt + start;
}

}  // namespace fdt_internal

extern "C" int fdt_num_mem_rsv(const void *fdt) {
  const char *re;
  for (int i = 0; (re = mem_rsv_entry(fdt, i)) != NULL; i++) {
    if (fdt64_ld((const fdt64_t *)(re + 8)) == 0)
      return i;
  }
  return -FDT_ERR_TRUNCATED;
}

extern "C" int fdt_get_mem_rsv(const void *fdt, int n, uint64_t *address, uint64_t *size) {
  int err = ro_probe(fdt);
  if (err < 0)
    return err;
  const char *re = mem_rsv_entry(fdt, n);
  if (!re)
    return -FDT_ERR_BADOFFSET;
  *address = fdt64_ld((const fdt64_t *)re);
  *size = fdt64_ld((const fdt64_t *)(re + 8));
  return 0;
}

extern "C" int fdt_add_mem_rsv(void *fdt, uint64_t address, uint64_t size) {
  int err = rw_probe(fdt);
  if (err < 0)
    return err;
  char *re = (char *)mem_rsv_entry(fdt, fdt_num_mem_rsv(fdt));
  err = splice_mem_rsv(fdt, re, 0, 1);
  if (err)
    return err;
  fdt64_st(re, address);
  fdt64_st(re + 8, size);
  return 0;
}

extern "C" int fdt_del_mem_rsv(void *fdt, int n) {
  int err = rw_probe(fdt);
  if (err < 0)
    return err;
  if (n < 0 || n >= fdt_num_mem_rsv(fdt))
    return -FDT_ERR_NOTFOUND;
  return splice_mem_rsv(fdt, (char *)mem_rsv_entry(fdt, n), 1, 0);
}
