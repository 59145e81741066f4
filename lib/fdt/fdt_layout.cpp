// Whole-tree layout: a new empty tree, a copy in the current format, packing.
#include "lib/runtime.h"

#include "lib/fdt/fdt_internal.h"

using namespace fdt_internal;

namespace {

constexpr uint32_t RSV_OFFSET = FDT_ALIGN(HEADER_SIZE, 8);

// Writes the three blocks of `old` one after the other behind a header at `out`: the
// reservations at RSV_OFFSET, then the structure, then the strings.
void pack_blocks(const char *old, char *out, uint32_t mem_rsv_size, uint32_t struct_size) {
  uint32_t struct_off = RSV_OFFSET + mem_rsv_size;
  uint32_t strings_off = struct_off + struct_size;
  uint32_t strings_size = fdt_size_dt_strings(old);

  memmove(out + RSV_OFFSET, old + fdt_off_mem_rsvmap(old), mem_rsv_size);
  fdt_set_off_mem_rsvmap(out, RSV_OFFSET);
  memmove(out + struct_off, old + fdt_off_dt_struct(old), struct_size);
  fdt_set_off_dt_struct(out, struct_off);
  fdt_set_size_dt_struct(out, struct_size);
  memmove(out + strings_off, old + fdt_off_dt_strings(old), strings_size);
  fdt_set_off_dt_strings(out, strings_off);
  fdt_set_size_dt_strings(out, strings_size);
}

}  // namespace

extern "C" int fdt_open_into(const void *fdt, void *buf, int bufsize) {
  int32_t total = ro_probe(fdt);
  if (total < 0)
    return total;
  int n = fdt_num_mem_rsv(fdt);
  if (n < 0)
    return n;
  uint32_t mem_rsv_size = ((uint32_t)n + 1) * RSV_ENTRY_SIZE;

  int struct_size;
  if (fdt_version(fdt) >= 17) {
    struct_size = (int)fdt_size_dt_struct(fdt);
    if (struct_size < 0)
      return -FDT_ERR_TRUNCATED;
  } else if (fdt_version(fdt) == 16) {
    // No size in the header: the block ends after its FDT_END tag.
    struct_size = 0;
    while (fdt_next_tag(fdt, struct_size, &struct_size) != FDT_END)
      ;
    if (struct_size < 0)
      return struct_size;
  } else {
    return -FDT_ERR_BADVERSION;
  }

  if (!blocks_misordered(fdt, mem_rsv_size, (uint32_t)struct_size)) {
    // Already in the standard order. The old tree must fit whole, but only the
    // header and the blocks are copied: the free space behind the strings block
    // holds nothing of the tree.
    if (bufsize < 0 || (uint32_t)total > (uint32_t)bufsize)
      return -FDT_ERR_NOSPACE;
    memmove(buf, fdt, fdt_off_dt_strings(fdt) + fdt_size_dt_strings(fdt));
    fdt_set_version(buf, 17);
    fdt_set_size_dt_struct(buf, (uint32_t)struct_size);
    fdt_set_totalsize(buf, (uint32_t)bufsize);
    return 0;
  }

  // Blocks out of order or overlapping: rebuild them in order. Each must lie inside the
  // old tree.
  uint64_t struct_end = (uint64_t)fdt_off_dt_struct(fdt) + (uint32_t)struct_size;
  uint64_t strings_end = (uint64_t)fdt_off_dt_strings(fdt) + fdt_size_dt_strings(fdt);
  if (struct_end > (uint32_t)total || strings_end > (uint32_t)total)
    return -FDT_ERR_TRUNCATED;
  uint64_t newsize =
      (uint64_t)RSV_OFFSET + mem_rsv_size + (uint32_t)struct_size + fdt_size_dt_strings(fdt);
  if (bufsize < 0 || (uint64_t)bufsize < newsize)
    return -FDT_ERR_NOSPACE;

  // Build it at the start of buf, or after the old tree when that would overlap it.
  uintptr_t old_start = (uintptr_t)fdt;
  uintptr_t old_end = old_start + (uint32_t)total;
  uintptr_t tmp = (uintptr_t)buf;
  if (tmp + newsize > old_start && tmp < old_end) {
    tmp = old_end;
    if (tmp + newsize > (uintptr_t)buf + (uint32_t)bufsize)
      return -FDT_ERR_NOSPACE;
  }
  uint32_t boot_cpuid = fdt_boot_cpuid_phys(fdt);
  pack_blocks((const char *)fdt, (char *)tmp, mem_rsv_size, (uint32_t)struct_size);
  memmove(buf, (void *)tmp, (size_t)newsize);

  fdt_set_magic(buf, FDT_MAGIC);
  fdt_set_totalsize(buf, (uint32_t)bufsize);
  fdt_set_version(buf, 17);
  fdt_set_last_comp_version(buf, 16);
  fdt_set_boot_cpuid_phys(buf, boot_cpuid);
  return 0;
}

extern "C" int fdt_pack(void *fdt) {
  int err = rw_probe(fdt);
  if (err < 0)
    return err;
  uint32_t mem_rsv_size = ((uint32_t)fdt_num_mem_rsv(fdt) + 1) * RSV_ENTRY_SIZE;
  pack_blocks((const char *)fdt, (char *)fdt, mem_rsv_size, fdt_size_dt_struct(fdt));
  fdt_set_totalsize(fdt, fdt_off_dt_strings(fdt) + fdt_size_dt_strings(fdt));
  return 0;
}

// An empty root node and no reservations, laid out as a fresh tree of libfdt's: the
// reservation block at 48, the structure block at 64, an empty strings block at 80.
extern "C" int fdt_create_empty_tree(void *buf, int bufsize) {
  constexpr uint32_t rsv_off = FDT_ALIGN(HEADER_SIZE, RSV_ENTRY_SIZE);
  constexpr uint32_t struct_off = rsv_off + RSV_ENTRY_SIZE;
  constexpr uint32_t struct_size = 4 * FDT_TAGSIZE;
  constexpr uint32_t strings_off = struct_off + struct_size;

  if (bufsize < (int)strings_off)
    return -FDT_ERR_NOSPACE;
  if ((uintptr_t)buf & 7)
    return -FDT_ERR_ALIGNMENT;
  memset(buf, 0, (size_t)bufsize);

  fdt_set_magic(buf, FDT_MAGIC);
  fdt_set_totalsize(buf, (uint32_t)bufsize);
  fdt_set_off_dt_struct(buf, struct_off);
  fdt_set_off_dt_strings(buf, strings_off);
  fdt_set_off_mem_rsvmap(buf, rsv_off);
  fdt_set_version(buf, 17);
  fdt_set_last_comp_version(buf, 16);
  fdt_set_boot_cpuid_phys(buf, 0);
  fdt_set_size_dt_strings(buf, 0);
  fdt_set_size_dt_struct(buf, struct_size);

  // Root: begin tag, empty name padded to a tag, end tag; then the end of the block.
  char *s = (char *)buf + struct_off;
  fdt32_st(s, FDT_BEGIN_NODE);
  fdt32_st(s + 8, FDT_END_NODE);
  fdt32_st(s + 12, FDT_END);
  return 0;
}
