// Pool memory from the host heap: exact-size blocks, so that the host build's address
// sanitizer sees every overrun; freed blocks are poisoned and kept until the firmware ends.
#include <cstdlib>
#include <cstring>

#include "tests/firmware/sim_firmware.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SIM_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define SIM_ASAN 1
#endif
#ifdef SIM_ASAN
#include <sanitizer/asan_interface.h>
#endif

namespace sim {

EFI_STATUS Memory::allocate_pool(EFI_MEMORY_TYPE type, UINTN size, void **buffer) {
  if (!buffer)
    return EFI_INVALID_PARAMETER;
  bool ok_type =
      type >= 0x70000000u || (type < EfiMaxMemoryType && type != EfiConventionalMemory &&
                              type != EfiPersistentMemory && type != EfiUnacceptedMemoryType);
  if (!ok_type)
    return EFI_INVALID_PARAMETER;
  if (size > size_)
    return EFI_OUT_OF_RESOURCES;
  // malloc aligns to 8 at least, as UEFI pool does; exact sizes let the sanitizer see
  // overruns. malloc(0) may return null, so a zero-size block takes one byte.
  void *p = malloc(size ? size : 1);
  if (!p)
    return EFI_OUT_OF_RESOURCES;
  memset(p, kFreshFill, size);
  pool_.push_back({p, size, type});
  *buffer = p;
  return EFI_SUCCESS;
}

EFI_STATUS Memory::free_pool(void *buffer) {
  for (size_t i = 0; i < pool_.size(); ++i) {
    if (pool_[i].pointer != buffer)
      continue;
    PoolBlock b = pool_[i];
    pool_.erase(pool_.begin() + i);
    memset(b.pointer, kFreedFill, b.size);
#ifdef SIM_ASAN
    ASAN_POISON_MEMORY_REGION(b.pointer, b.size);
#endif
    quarantine_.push_back(b);
    quarantine_bytes_ += b.size;
    trim_quarantine();
    return EFI_SUCCESS;
  }
  for (const PoolBlock &b : quarantine_)
    if (b.pointer == buffer) {
      Firmware::current().note_error("FreePool of a block already freed");
      return EFI_INVALID_PARAMETER;
    }
  Firmware::current().note_error("FreePool of a pointer the firmware never gave out");
  return EFI_INVALID_PARAMETER;
}

// Long runs (fuzzing) free without end: the oldest freed blocks go back to the heap once
// the quarantine holds more than 4096 blocks or 32 MiB.
void Memory::trim_quarantine() {
  size_t drop = 0;
  size_t bytes = quarantine_bytes_;
  while (drop < quarantine_.size() && (quarantine_.size() - drop > 4096 || bytes > (32u << 20))) {
    bytes -= quarantine_[drop].size;
    ++drop;
  }
  for (size_t i = 0; i < drop; ++i) {
#ifdef SIM_ASAN
    ASAN_UNPOISON_MEMORY_REGION(quarantine_[i].pointer, quarantine_[i].size);
#endif
    free(quarantine_[i].pointer);
  }
  quarantine_.erase(quarantine_.begin(), quarantine_.begin() + drop);
  quarantine_bytes_ = bytes;
}

const PoolBlock *Memory::find_pool(const void *p) const {
  for (const PoolBlock &b : pool_)
    if (b.pointer == p)
      return &b;
  return nullptr;
}

std::vector<PoolBlock> Memory::pool_blocks() const { return pool_; }

void Memory::release_pool_blocks() {
  for (PoolBlock &b : pool_)
    free(b.pointer);
  for (PoolBlock &b : quarantine_) {
#ifdef SIM_ASAN
    ASAN_UNPOISON_MEMORY_REGION(b.pointer, b.size);
#endif
    free(b.pointer);
  }
  pool_.clear();
  quarantine_.clear();
  quarantine_bytes_ = 0;
}

}  // namespace sim
