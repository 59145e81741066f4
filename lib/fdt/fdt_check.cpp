// Header checks: the full check of fdt_check_header and the quick probes of the other
// routines.
#include <limits.h>
#include "lib/runtime.h"

#include "lib/fdt/fdt_internal.h"

using namespace fdt_internal;

namespace {

// An offset that lies after the header and not past the end of the tree.
bool offset_fits(uint32_t header_size, uint32_t total, uint32_t offset) {
  return offset >= header_size && offset <= total;
}

bool block_fits(uint32_t header_size, uint32_t total, uint32_t offset, uint32_t size) {
  return offset_fits(header_size, total, offset) && (uint64_t)offset + size <= total;
}

bool misaligned(const void *fdt) { return ((uintptr_t)fdt & 7) != 0; }

}  // namespace

extern "C" size_t fdt_header_size_(uint32_t version) {
  if (version <= 1)
    return FDT_V1_SIZE;
  if (version <= 2)
    return FDT_V2_SIZE;
  if (version <= 16)
    return FDT_V16_SIZE;
  return FDT_V17_SIZE;
}

extern "C" size_t fdt_header_size(const void *fdt) { return fdt_header_size_(fdt_version(fdt)); }

extern "C" int fdt_check_header(const void *fdt) {
  if (misaligned(fdt))
    return -FDT_ERR_ALIGNMENT;
  if (fdt_magic(fdt) != FDT_MAGIC)
    return -FDT_ERR_BADMAGIC;
  uint32_t version = fdt_version(fdt);
  uint32_t last_comp = fdt_last_comp_version(fdt);
  if (version < FDT_FIRST_SUPPORTED_VERSION || last_comp > FDT_LAST_SUPPORTED_VERSION ||
      version < last_comp)
    return -FDT_ERR_BADVERSION;

  uint32_t header_size = (uint32_t)fdt_header_size_(version);
  uint32_t total = fdt_totalsize(fdt);
  if (total < header_size || total > INT_MAX)
    return -FDT_ERR_TRUNCATED;
  if (!offset_fits(header_size, total, fdt_off_mem_rsvmap(fdt)))
    return -FDT_ERR_TRUNCATED;
  if (version < 17) {
    if (!offset_fits(header_size, total, fdt_off_dt_struct(fdt)))
      return -FDT_ERR_TRUNCATED;
  } else if (!block_fits(header_size, total, fdt_off_dt_struct(fdt), fdt_size_dt_struct(fdt))) {
    return -FDT_ERR_TRUNCATED;
  }
  // Version 2 has no strings size; its word would lie outside such a short header.
  if (version < 3) {
    if (!offset_fits(header_size, total, fdt_off_dt_strings(fdt)))
      return -FDT_ERR_TRUNCATED;
  } else if (!block_fits(header_size, total, fdt_off_dt_strings(fdt), fdt_size_dt_strings(fdt))) {
    return -FDT_ERR_TRUNCATED;
  }
  return 0;
}

extern "C" int fdt_move(const void *fdt, void *buf, int bufsize) {
  int32_t total = ro_probe(fdt);
  if (total < 0)
    return total;
  if (bufsize < 0 || total > bufsize)
    return -FDT_ERR_NOSPACE;
  memmove(buf, fdt, (size_t)total);
  return 0;
}

namespace fdt_internal {

int32_t ro_probe(const void *fdt) {
  if (misaligned(fdt))
    return -FDT_ERR_ALIGNMENT;
  if (fdt_magic(fdt) != FDT_MAGIC)
    return -FDT_ERR_BADMAGIC;
  if (fdt_version(fdt) < FDT_FIRST_SUPPORTED_VERSION ||
      fdt_last_comp_version(fdt) > FDT_LAST_SUPPORTED_VERSION)
    return -FDT_ERR_BADVERSION;
  uint32_t total = fdt_totalsize(fdt);
  if (total >= INT32_MAX)
    return -FDT_ERR_TRUNCATED;
  return (int32_t)total;
}

bool blocks_misordered(const void *fdt, uint64_t mem_rsv_size, uint64_t struct_size) {
  uint64_t rsv = fdt_off_mem_rsvmap(fdt);
  uint64_t str = fdt_off_dt_struct(fdt);
  uint64_t strings = fdt_off_dt_strings(fdt);
  return rsv < FDT_ALIGN(HEADER_SIZE, 8) || str < rsv + mem_rsv_size ||
         strings < str + struct_size || fdt_totalsize(fdt) < strings + fdt_size_dt_strings(fdt);
}

int rw_probe(void *fdt) {
  int32_t err = ro_probe(fdt);
  if (err < 0)
    return err;
  if (fdt_version(fdt) < 17)
    return -FDT_ERR_BADVERSION;
  // The whole reservation list must end before the structure block: an edit moves the
  // blocks by their sizes, and overlapping blocks would make it write past totalsize.
  int n = fdt_num_mem_rsv(fdt);
  if (n < 0)
    return n;
  if (blocks_misordered(fdt, ((uint64_t)n + 1) * RSV_ENTRY_SIZE, fdt_size_dt_struct(fdt)))
    return -FDT_ERR_BADLAYOUT;
  if (fdt_version(fdt) > 17)
    fdt_set_version(fdt, 17);
  return 0;
}

}  // namespace fdt_internal
