#include "tests/kernel/memory_ranges.h"

#include "tests/kernel/fdt_reader.h"

namespace {

// Memory types that are RAM: loader code/data, boot and runtime services code/data,
// conventional, ACPI reclaim and NVS, persistent memory.
bool is_ram_type(uint32_t type) {
  return (type >= 1 && type <= 7) || type == 9 || type == 10 || type == 14;
}

bool inside(uint64_t addr, uint64_t len, uint64_t start, uint64_t end) {
  return addr >= start && addr <= end && len <= end - addr;
}

}  // namespace

// 1 GiB from the 128 MiB block that holds the kernel: on virt with -m 1024 all of RAM, where
// UEFI firmware puts the tree near its top.
TkMemory::TkMemory(uint32_t load)
    : window_start(load & ~0x7ffffffu), window_end(window_start + 0x40000000ull), ranges(0),
      mmap(nullptr), mmap_size(0), desc_size(0) {}

void TkMemory::add_range(uint64_t base, uint64_t size) {
  if (ranges < kMaxRanges && size) {
    start[ranges] = base;
    end[ranges] = base + size;
    ranges++;
  }
}

bool TkMemory::readable(uint64_t addr, uint64_t len) const {
  if (addr + len > 0x100000000ull || addr + len < addr)
    return false;
  if (mmap) {
    for (uint32_t off = 0; off + desc_size <= mmap_size; off += desc_size) {
      const uint8_t *d = mmap + off;
      const uint64_t phys = tk_le64(d + TK_DESC_PHYS);
      if (is_ram_type(tk_le32(d + TK_DESC_TYPE)) &&
          inside(addr, len, phys, phys + (tk_le64(d + TK_DESC_PAGES) << 12)))
        return true;
    }
    return false;
  }
  if (ranges) {
    for (unsigned i = 0; i < ranges; i++) {
      if (inside(addr, len, start[i], end[i]))
        return true;
    }
    return false;
  }
  return inside(addr, len, window_start, window_end);
}

const uint8_t *TkMemory::descriptor_of(uint64_t addr) const {
  if (!mmap)
    return nullptr;
  for (uint32_t off = 0; off + desc_size <= mmap_size; off += desc_size) {
    const uint8_t *d = mmap + off;
    const uint64_t phys = tk_le64(d + TK_DESC_PHYS);
    if (inside(addr, 1, phys, phys + (tk_le64(d + TK_DESC_PAGES) << 12)))
      return d;
  }
  return nullptr;
}

uint64_t TkMemory::to_physical(uint64_t addr) const {
  if (!mmap)
    return addr;
  for (uint32_t off = 0; off + desc_size <= mmap_size; off += desc_size) {
    const uint8_t *d = mmap + off;
    const uint64_t virt = tk_le64(d + TK_DESC_VIRT);
    if ((tk_le64(d + TK_DESC_ATTR) >> 63) && virt &&
        inside(addr, 1, virt, virt + (tk_le64(d + TK_DESC_PAGES) << 12)))
      return tk_le64(d + TK_DESC_PHYS) + (addr - virt);
  }
  return addr;
}
