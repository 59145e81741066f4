// Simulated RAM: pages over one host buffer (the arena) so that every physical address the
// firmware hands out is a host pointer the code can use, a memory map the test shapes, and
// pool blocks from the host heap. Fresh memory is filled with kFreshFill, freed memory with
// kFreedFill.
#pragma once

#include <cstddef>
#include <cstdint>
#include <set>
#include <vector>

#include "efi.h"

namespace sim {

constexpr uint8_t kFreshFill = 0xa5;
constexpr uint8_t kFreedFill = 0xdd;

// One range of the memory map as the test shapes it. Arena ranges lie at an offset from the
// arena's base and are backed by host memory; absolute ranges (any address, 64-bit ones
// included) are listed in the map only and never handed out by the allocator.
struct MemoryRange {
  UINT32 type;
  UINT64 start;  // arena offset, or the address for an absolute range
  UINT64 pages;
  UINT64 attribute;
  bool absolute;
};

inline MemoryRange arena_range(UINT32 type, UINT64 offset, UINT64 pages,
                               UINT64 attribute = EFI_MEMORY_WB) {
  return MemoryRange{type, offset, pages, attribute, false};
}
inline MemoryRange absolute_range(UINT32 type, UINT64 address, UINT64 pages,
                                  UINT64 attribute = EFI_MEMORY_WB) {
  return MemoryRange{type, address, pages, attribute, true};
}

struct PageRun {
  EFI_PHYSICAL_ADDRESS address;
  UINT64 pages;
  UINT32 type;
};

// One AllocatePages or FreePages call as the code made it (address: what it passed in).
struct PageCall {
  EFI_ALLOCATE_TYPE type;  // AllocateAnyPages for FreePages
  UINTN pages;
  EFI_PHYSICAL_ADDRESS address;
};

struct PoolBlock {
  void *pointer;
  size_t size;
  UINT32 type;
};

class Memory {
public:
  Memory(size_t arena_size, size_t arena_align);
  ~Memory();
  Memory(const Memory &) = delete;
  Memory &operator=(const Memory &) = delete;

  // The arena: host memory at base() .. base() + size(), base() aligned as asked.
  uintptr_t base() const { return base_; }
  size_t size() const { return size_; }
  UINT64 address(UINT64 offset) const { return base_ + offset; }  // arena offset -> address
  void *pointer(UINT64 address) const { return reinterpret_cast<void *>((uintptr_t)address); }

  // Replaces the memory map. Ranges are reported in the order given (so a test can build an
  // unsorted map); arena ranges must not overlap and must lie inside the arena. Pages that
  // no range covers are not in the map. Only allowed while no pages are allocated. The
  // default map is one EfiConventionalMemory range over the whole arena.
  void shape(const std::vector<MemoryRange> &ranges);
  // Adds an absolute range at any time, as when the firmware's map changes under the code
  // (between a GetMemoryMap and ExitBootServices, say); the map key changes with it.
  void add_range(const MemoryRange &range);
  // Descriptor stride that GetMemoryMap reports (default 48: 40 bytes and 8 of padding,
  // filled with 0x5a) and its version (default 1).
  void set_descriptor_size(UINTN size) { desc_size_ = size; }
  void set_descriptor_version(UINT32 version) { desc_version_ = version; }
  UINTN descriptor_size() const { return desc_size_; }
  // Top-down (default, as common firmware does) or bottom-up AllocateAnyPages/MaxAddress.
  void set_top_down(bool top_down) { top_down_ = top_down; }
  // Firmware that reports a stride of 0 along with EFI_BUFFER_TOO_SMALL.
  void set_zero_stride_when_too_small(bool on) { zero_stride_when_too_small_ = on; }
  // Lets AllocateAddress claim pages of absolute conventional ranges, for code that only
  // places memory and never touches it: no host memory is behind them and the map keeps
  // showing the ranges as shaped. FreePages gives claimed pages back.
  void set_absolute_claims(bool on) { absolute_claims_ = on; }

  // The map key changes with every change of the map; a test may change it by hand to
  // make the caller's key stale (for instance between GetMemoryMap and ExitBootServices).
  UINTN map_key() const { return map_key_; }
  void change_map_key() { ++map_key_; }
  // Calls a hook after each successful GetMemoryMap (e.g. to allocate in between).
  void set_after_get_memory_map(void (*hook)(void *), void *context) {
    after_map_hook_ = hook;
    after_map_context_ = context;
  }

  std::vector<EFI_MEMORY_DESCRIPTOR> map() const;

  // What the program still holds.
  std::vector<PageRun> allocated_pages() const;  // runs of pages from AllocatePages
  UINT64 allocated_page_count() const;
  std::vector<PoolBlock> pool_blocks() const;  // live pool blocks, oldest first
  size_t pool_count() const { return pool_.size(); }
  const PoolBlock *find_pool(const void *p) const;
  // Every AllocatePool size and every AllocatePages and FreePages call, in order, failed
  // ones included.
  const std::vector<UINTN> &pool_sizes() const { return pool_sizes_; }
  const std::vector<PageCall> &page_allocations() const { return page_allocations_; }
  const std::vector<PageCall> &page_frees() const { return page_frees_; }
  void note_page_allocation(const PageCall &c) { page_allocations_.push_back(c); }
  void note_page_free(const PageCall &c) { page_frees_.push_back(c); }
  void note_pool_size(UINTN size) { pool_sizes_.push_back(size); }

  // Services.
  EFI_STATUS allocate_pages(EFI_ALLOCATE_TYPE type, EFI_MEMORY_TYPE mem_type, UINTN pages,
                            EFI_PHYSICAL_ADDRESS *memory);
  EFI_STATUS free_pages(EFI_PHYSICAL_ADDRESS memory, UINTN pages);
  EFI_STATUS get_memory_map(UINTN *map_size, EFI_MEMORY_DESCRIPTOR *map, UINTN *map_key,
                            UINTN *desc_size, UINT32 *desc_version);
  EFI_STATUS allocate_pool(EFI_MEMORY_TYPE type, UINTN size, void **buffer);
  EFI_STATUS free_pool(void *buffer);

private:
  static constexpr UINT32 kNotInMap = 0xffffffffu;

  struct Desc {
    UINT32 type;
    UINT64 start, pages, attribute;
  };
  std::vector<Desc> descriptors() const;
  bool range_free(size_t first, size_t count) const;
  EFI_STATUS claim_absolute(EFI_PHYSICAL_ADDRESS address, UINTN pages);
  bool release_absolute(EFI_PHYSICAL_ADDRESS address, UINTN pages);
  void release_pool_blocks();
  void trim_quarantine();

  uintptr_t base_ = 0;
  size_t size_ = 0;
  void *mapping_ = nullptr;
  size_t mapping_size_ = 0;
  size_t npages_ = 0;

  std::vector<MemoryRange> ranges_;
  std::vector<UINT32> page_type_;    // per arena page: its type, or kNotInMap
  std::vector<int32_t> page_range_;  // per arena page: index into ranges_, or -1
  std::vector<uint8_t> page_owned_;  // per arena page: allocated through AllocatePages

  std::vector<PoolBlock> pool_;
  std::vector<PoolBlock> quarantine_;  // freed blocks, kept poisoned (the latest 4096)
  size_t quarantine_bytes_ = 0;

  UINTN desc_size_ = 48;
  UINT32 desc_version_ = EFI_MEMORY_DESCRIPTOR_VERSION;
  UINTN map_key_ = 1;
  bool top_down_ = true;
  bool zero_stride_when_too_small_ = false;
  bool absolute_claims_ = false;
  std::set<UINT64> claimed_;  // page addresses claimed in absolute ranges
  std::vector<UINTN> pool_sizes_;
  std::vector<PageCall> page_allocations_;
  std::vector<PageCall> page_frees_;
  void (*after_map_hook_)(void *) = nullptr;
  void *after_map_context_ = nullptr;
};

void install_memory_services(EFI_BOOT_SERVICES &bs);

}  // namespace sim
