// Pages, the memory map and GetMemoryMap over the arena.
#include <sys/mman.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tests/firmware/sim_firmware.h"

namespace sim {

namespace {

// Simulates UEFI page allocation over one block of host memory, the arena, cut into pages. shape()
// lays ranges over it and fills per-page tables of type, range index and ownership; allocate_pages
// and free_pages then edit those tables, and descriptors() rebuilds the memory map from them on
// demand. Absolute ranges lie outside these tables and appear in the map as declared, with claims
// on them kept in claimed_. Changes to the map or to page ownership advance map_key_, which
// get_memory_map hands out. The free functions at the end connect the boot services table to the
// current firmware's Memory.
constexpr UINT64 kPage = EFI_PAGE_SIZE;

// Free memory, persistent memory and unaccepted memory cannot be requested as an allocation type,
// nor can values from EfiMaxMemoryType up to 0x6fffffff.
bool allocatable_type(EFI_MEMORY_TYPE t) {
  if (t >= 0x70000000u)  // OEM and OS loader ranges
    return true;
  return t < EfiMaxMemoryType && t != EfiConventionalMemory && t != EfiPersistentMemory &&
         t != EfiUnacceptedMemoryType;
}

// Host memory below 4 GiB, so that 32-bit addresses of it stay usable where pointers are
// wider (the stub keeps only the low 32 bits of an address).
void *map_low(size_t size) {
  int flags = MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE;
#if defined(MAP_32BIT)
  flags |= MAP_32BIT;
#endif
  void *p = mmap(nullptr, size, PROT_READ | PROT_WRITE, flags, -1, 0);
  if (p == MAP_FAILED)
    return nullptr;
  // MAP_32BIT does not exist on every host, so the result is checked as well. A block ending
  // exactly at 4 GiB passes, since its last byte is still below.
  if ((uint64_t)(uintptr_t)p + size > 0x100000000ull) {
    munmap(p, size);
    return nullptr;
  }
  return p;
}

}  // namespace

Memory::Memory(size_t arena_size, size_t arena_align) {
  // Rounds up to whole pages: with 4096-byte pages, 5000 bytes become 8192.
  size_ = (arena_size + kPage - 1) & ~(size_t)(kPage - 1);
  if (arena_align < kPage)
    arena_align = kPage;
  // The extra arena_align bytes leave room to move the base up to an aligned address and still fit
  // size_ bytes behind it.
  mapping_size_ = size_ + arena_align;
  mapping_ = map_low(mapping_size_);
  if (!mapping_) {
    fprintf(stderr, "sim firmware: cannot reserve %zu bytes below 4 GiB\n", mapping_size_);
    abort();
  }
  // The mask needs arena_align to be a power of two. With an alignment of 0x200000, a mapping at
  // 0x12345000 gives a base of 0x12400000.
  base_ = ((uintptr_t)mapping_ + arena_align - 1) & ~(uintptr_t)(arena_align - 1);
  npages_ = size_ / kPage;
  shape({arena_range(EfiConventionalMemory, 0, npages_)});
}

Memory::~Memory() {
  release_pool_blocks();
  munmap(mapping_, mapping_size_);
}

void Memory::shape(const std::vector<MemoryRange> &ranges) {
  // Reshaping resets the ownership table, so outstanding allocations would be forgotten; the old
  // map is kept instead.
  if (allocated_page_count() != 0) {
    Firmware::current().note_error("memory map shaped while pages are allocated");
    return;
  }
  ranges_ = ranges;
  // Pages that no range covers keep this type and a range index of -1, so they are neither
  // reported nor allocatable.
  page_type_.assign(npages_, kNotInMap);
  page_range_.assign(npages_, -1);
  page_owned_.assign(npages_, 0);
  for (size_t i = 0; i < ranges_.size(); ++i) {
    const MemoryRange &r = ranges_[i];
    if (r.absolute)
      continue;
    // For a range that is not absolute, start is an offset from the arena base, not an address.
    if (r.start % kPage || r.start / kPage + r.pages > npages_) {
      fprintf(stderr, "sim firmware: range %zu lies outside the arena\n", i);
      abort();
    }
    for (UINT64 p = r.start / kPage; p < r.start / kPage + r.pages; ++p) {
      if (page_range_[p] >= 0) {
        fprintf(stderr, "sim firmware: ranges %d and %zu overlap\n", page_range_[p], i);
        abort();
      }
      page_range_[p] = (int32_t)i;
      page_type_[p] = r.type;
    }
  }
  ++map_key_;
}

void Memory::add_range(const MemoryRange &range) {
  if (!range.absolute) {
    Firmware::current().note_error("only absolute ranges can be added to a shaped map");
    return;
  }
  // Appending leaves the indices stored in page_range_ valid; inserting elsewhere would shift
  // them.
  ranges_.push_back(range);
  ++map_key_;
}

// Splits each arena range into runs of equal page type. A free range of 10 pages with pages 4 and
// 5 allocated yields three descriptors, of 4, 2 and 4 pages. Runs never merge across ranges,
// because attributes belong to the range.
std::vector<Memory::Desc> Memory::descriptors() const {
  std::vector<Desc> out;
  for (size_t i = 0; i < ranges_.size(); ++i) {
    const MemoryRange &r = ranges_[i];
    if (r.absolute) {
      out.push_back({r.type, r.start, r.pages, r.attribute});
      continue;
    }
    size_t first = r.start / kPage, end = first + r.pages;
    for (size_t p = first; p < end;) {
      size_t q = p + 1;
      while (q < end && page_type_[q] == page_type_[p])
        ++q;
      out.push_back({page_type_[p], base_ + p * kPage, q - p, r.attribute});
      p = q;
    }
  }
  return out;
}

std::vector<EFI_MEMORY_DESCRIPTOR> Memory::map() const {
  std::vector<EFI_MEMORY_DESCRIPTOR> out;
  for (const Desc &d : descriptors()) {
    EFI_MEMORY_DESCRIPTOR m{};
    m.Type = d.type;
    m.PhysicalStart = d.start;
    m.NumberOfPages = d.pages;
    m.Attribute = d.attribute;
    out.push_back(m);
  }
  return out;
}

bool Memory::range_free(size_t first, size_t count) const {
  // The second comparison catches a sum that wraps around.
  if (first + count > npages_ || first + count < first)
    return false;
  for (size_t p = first; p < first + count; ++p)
    if (page_type_[p] != EfiConventionalMemory || page_range_[p] < 0 ||
        ranges_[page_range_[p]].type != EfiConventionalMemory)
      return false;
  return true;
}

EFI_STATUS Memory::allocate_pages(EFI_ALLOCATE_TYPE type, EFI_MEMORY_TYPE mem_type, UINTN pages,
                                  EFI_PHYSICAL_ADDRESS *memory) {
  if (!memory || type > AllocateAddress || !allocatable_type(mem_type))
    return EFI_INVALID_PARAMETER;
  if (pages == 0 || pages > npages_)
    return pages == 0 ? EFI_INVALID_PARAMETER : EFI_OUT_OF_RESOURCES;
  size_t first = 0;
  bool found = false;
  if (type == AllocateAddress) {
    UINT64 a = *memory;
    if (a % kPage)
      return EFI_NOT_FOUND;
    // Absolute ranges are tried first; if the claim fails, the address must still pass the arena
    // checks below.
    if (absolute_claims_ && claim_absolute(a, pages) == EFI_SUCCESS)
      return EFI_SUCCESS;
    if (a < base_ || a - base_ >= size_)
      return EFI_NOT_FOUND;
    first = (a - base_) / kPage;
    if (!range_free(first, pages))
      return EFI_NOT_FOUND;
    found = true;
  } else {
    // Highest page index whose run still ends at or below the limit.
    size_t limit_end = npages_;
    if (type == AllocateMaxAddress) {
      UINT64 max = *memory;
      if (max < base_)
        return EFI_NOT_FOUND;
      // The limit is the last usable byte, hence the +1: a max of base_ + 0x2fff gives 3 pages,
      // and one byte less gives 2.
      UINT64 end = ((max - base_) + 1) / kPage;  // pages wholly at or below max
      if (end < limit_end)
        limit_end = end;
    }
    if (limit_end >= pages) {
      if (top_down_) {
        // The decrement in the condition makes the first candidate limit_end - pages and the last
        // one 0, without the unsigned index wrapping. With a limit of 10 and 3 pages, it tries 7
        // down to 0.
        for (size_t f = limit_end - pages + 1; f-- > 0;)
          if (range_free(f, pages)) {
            first = f;
            found = true;
            break;
          }
      } else {
        for (size_t f = 0; f + pages <= limit_end; ++f)
          if (range_free(f, pages)) {
            first = f;
            found = true;
            break;
          }
      }
    }
    if (!found)
      return type == AllocateMaxAddress ? EFI_NOT_FOUND : EFI_OUT_OF_RESOURCES;
  }
  for (size_t p = first; p < first + pages; ++p) {
    page_type_[p] = mem_type;
    page_owned_[p] = 1;
  }
  // Overwrites whatever the pages held, so a caller cannot count on zeroed memory.
  memset(pointer(base_ + first * kPage), kFreshFill, pages * kPage);
  *memory = base_ + first * kPage;
  ++map_key_;
  return EFI_SUCCESS;
}

// The run must lie wholly inside one conventional absolute range. All pages are checked before the
// first is inserted, so a refused claim leaves claimed_ unchanged.
EFI_STATUS Memory::claim_absolute(EFI_PHYSICAL_ADDRESS address, UINTN pages) {
  UINT64 end = address + pages * kPage;
  for (const MemoryRange &r : ranges_) {
    if (!r.absolute || r.type != EfiConventionalMemory || address < r.start ||
        end > r.start + r.pages * kPage)
      continue;
    for (UINT64 p = address; p < end; p += kPage)
      if (claimed_.count(p))
        return EFI_NOT_FOUND;
    for (UINT64 p = address; p < end; p += kPage)
      claimed_.insert(p);
    ++map_key_;
    return EFI_SUCCESS;
  }
  return EFI_NOT_FOUND;
}

bool Memory::release_absolute(EFI_PHYSICAL_ADDRESS address, UINTN pages) {
  if (claimed_.empty())
    return false;
  UINT64 end = address + pages * kPage;
  for (UINT64 p = address; p < end; p += kPage)
    if (!claimed_.count(p))
      return false;
  for (UINT64 p = address; p < end; p += kPage)
    claimed_.erase(p);
  return true;
}

EFI_STATUS Memory::free_pages(EFI_PHYSICAL_ADDRESS memory, UINTN pages) {
  if (memory % kPage)
    return EFI_INVALID_PARAMETER;
  // Claimed absolute pages are looked up first, since their addresses would fail the arena bounds
  // below.
  if (pages != 0 && release_absolute(memory, pages)) {
    ++map_key_;
    return EFI_SUCCESS;
  }
  if (pages == 0 || memory < base_ || memory - base_ >= size_) {
    Firmware::current().note_error("FreePages of memory the firmware never gave out");
    return EFI_NOT_FOUND;
  }
  size_t first = (memory - base_) / kPage;
  if (first + pages > npages_) {
    Firmware::current().note_error("FreePages beyond the end of RAM");
    return EFI_NOT_FOUND;
  }
  // Ownership is checked for the whole run before anything changes. A run need not match one
  // earlier allocation: part of one, or several adjacent ones, can be freed together.
  for (size_t p = first; p < first + pages; ++p)
    if (!page_owned_[p]) {
      Firmware::current().note_error("FreePages of pages that are not allocated");
      return EFI_NOT_FOUND;
    }
  for (size_t p = first; p < first + pages; ++p) {
    page_type_[p] = EfiConventionalMemory;
    page_owned_[p] = 0;
  }
  memset(pointer(memory), kFreedFill, pages * kPage);
  ++map_key_;
  return EFI_SUCCESS;
}

EFI_STATUS Memory::get_memory_map(UINTN *map_size, EFI_MEMORY_DESCRIPTOR *map, UINTN *map_key,
                                  UINTN *desc_size, UINT32 *desc_version) {
  if (!map_size)
    return EFI_INVALID_PARAMETER;
  std::vector<Desc> d = descriptors();
  UINTN need = d.size() * desc_size_;
  if (desc_size)
    *desc_size = desc_size_;
  // When enabled, this replaces the stride just stored with 0, but only on the call that reports a
  // too small buffer.
  if (desc_size && *map_size < need && zero_stride_when_too_small_)
    *desc_size = 0;
  if (desc_version)
    *desc_version = desc_version_;
  // This comes before the null checks so that a size query may pass a null map.
  if (*map_size < need) {
    *map_size = need;
    return EFI_BUFFER_TOO_SMALL;
  }
  if (!map || !map_key || !desc_size || !desc_version)
    return EFI_INVALID_PARAMETER;
  uint8_t *out = reinterpret_cast<uint8_t *>(map);
  for (const Desc &x : d) {
    EFI_MEMORY_DESCRIPTOR m{};
    m.Type = x.type;
    m.PhysicalStart = x.start;
    m.VirtualStart = 0;
    m.NumberOfPages = x.pages;
    m.Attribute = x.attribute;
    // A stride larger than the structure leaves filler after each descriptor: 8 bytes of 0x5a for
    // a 40-byte structure and a 48-byte stride. Readers must therefore step by the returned
    // stride.
    memset(out, 0x5a, desc_size_);
    memcpy(out, &m, std::min<size_t>(sizeof m, desc_size_));
    out += desc_size_;
  }
  *map_size = need;
  *map_key = map_key_;
  // Runs after the key is stored, so a hook that allocates pages makes the caller's key out of
  // date.
  if (after_map_hook_)
    after_map_hook_(after_map_context_);
  return EFI_SUCCESS;
}

// Neighbouring allocations of the same type come back as one run; a change of type starts a new
// one.
std::vector<PageRun> Memory::allocated_pages() const {
  std::vector<PageRun> out;
  for (size_t p = 0; p < npages_;) {
    if (!page_owned_[p]) {
      ++p;
      continue;
    }
    size_t q = p + 1;
    while (q < npages_ && page_owned_[q] && page_type_[q] == page_type_[p])
      ++q;
    out.push_back({base_ + p * kPage, q - p, page_type_[p]});
    p = q;
  }
  return out;
}

UINT64 Memory::allocated_page_count() const {
  UINT64 n = 0;
  for (uint8_t o : page_owned_)
    n += o;
  return n;
}

namespace {

EFI_STATUS EFIAPI allocate_pages(EFI_ALLOCATE_TYPE type, EFI_MEMORY_TYPE mem_type, UINTN pages,
                                 EFI_PHYSICAL_ADDRESS *memory) {
  // Noted ahead of SIM_ENTER and before validation, so refused requests are recorded too; a null
  // memory pointer is noted as address 0.
  Firmware::current().memory().note_page_allocation({type, pages, memory ? *memory : 0});
  SIM_ENTER("AllocatePages");
  return Firmware::current().memory().allocate_pages(type, mem_type, pages, memory);
}

EFI_STATUS EFIAPI free_pages(EFI_PHYSICAL_ADDRESS memory, UINTN pages) {
  // A free has no allocation type, so AllocateAnyPages merely fills that field.
  Firmware::current().memory().note_page_free({AllocateAnyPages, pages, memory});
  SIM_ENTER("FreePages");
  return Firmware::current().memory().free_pages(memory, pages);
}

EFI_STATUS EFIAPI get_memory_map(UINTN *map_size, EFI_MEMORY_DESCRIPTOR *map, UINTN *map_key,
                                 UINTN *desc_size, UINT32 *desc_version) {
  SIM_ENTER("GetMemoryMap");
  return Firmware::current().memory().get_memory_map(map_size, map, map_key, desc_size,
                                                     desc_version);
}

EFI_STATUS EFIAPI allocate_pool(EFI_MEMORY_TYPE type, UINTN size, void **buffer) {
  Firmware::current().memory().note_pool_size(size);
  SIM_ENTER("AllocatePool");
  return Firmware::current().memory().allocate_pool(type, size, buffer);
}

EFI_STATUS EFIAPI free_pool(void *buffer) {
  SIM_ENTER("FreePool");
  return Firmware::current().memory().free_pool(buffer);
}

}  // namespace

void install_memory_services(EFI_BOOT_SERVICES &bs) {
  bs.AllocatePages = allocate_pages;
  bs.FreePages = free_pages;
  bs.GetMemoryMap = get_memory_map;
  bs.AllocatePool = allocate_pool;
  bs.FreePool = free_pool;
}

}  // namespace sim
