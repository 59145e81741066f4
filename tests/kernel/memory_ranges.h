// Where the test kernel may read: it must not touch an address that could fault (QEMU hangs
// on a guest fault). Known RAM comes from the UEFI memory map when the tree hands one over,
// else from the tree's memory nodes, else a window around the kernel's own address.
#pragma once
#include <stdint.h>

struct TkMemory {
  static constexpr unsigned kMaxRanges = 8;
  uint64_t window_start, window_end;  // end exclusive
  uint64_t start[kMaxRanges], end[kMaxRanges];
  unsigned ranges;
  const uint8_t *mmap;  // UEFI memory map once it has been checked, else null
  uint32_t mmap_size, desc_size;

  explicit TkMemory(uint32_t load);
  void add_range(uint64_t base, uint64_t size);
  bool readable(uint64_t addr, uint64_t len) const;
  // Memory-map descriptor (its address) that holds addr, or null.
  const uint8_t *descriptor_of(uint64_t addr) const;
  // Physical address of addr after SetVirtualAddressMap: runtime descriptors translate it,
  // anything else is taken as physical.
  uint64_t to_physical(uint64_t addr) const;
};

// EFI_MEMORY_DESCRIPTOR, 32-bit layout.
constexpr uint32_t TK_DESC_TYPE = 0, TK_DESC_PHYS = 8, TK_DESC_VIRT = 16, TK_DESC_PAGES = 24,
                   TK_DESC_ATTR = 32, TK_DESC_MIN_SIZE = 40;
