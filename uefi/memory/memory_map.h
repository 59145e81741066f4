// Memory map retrieval and page allocation over the firmware's boot services.
#pragma once
#include <efi.h>

// Six pointers into the caller's storage that the memory-map, allocation and exit helpers
// fill and refresh. desc_ver and map_key may be null for fetch_memory_map only.
struct memory_map_request {
  EFI_MEMORY_DESCRIPTOR **mmap;  // the map buffer
  UINTN *mmap_size;              // map size in bytes (in and out)
  UINTN *desc_size;              // stride of one descriptor
  UINT32 *desc_ver;
  UINTN *map_key;
  UINTN *buffer_size;  // allocated size of the map buffer
};

constexpr UINTN MAP_INITIAL_DESCS = 32;
constexpr UINTN MAP_SPARE_DESCS = 8;

// Reads the memory map into a pool buffer with room for at least eight more descriptors.
EFI_STATUS fetch_memory_map(const memory_map_request *req);
// Whole pages at or below max; *addr is written only on success.
EFI_STATUS alloc_pages_below(UINTN size, UINTN *addr, UINTN max);
// Frees the pages covering [addr, addr + size); size 0 does nothing.
void free_page_range(UINTN size, UINTN addr);
// Pages at the first place, in memory-map order, where conventional memory at or above min
// holds an aligned block lying wholly below 4 GiB.
EFI_STATUS alloc_lowest_fit(UINTN size, UINTN align, UINTN *addr, UINTN min);
// Copies an image into pages at the preferred address or else at the lowest fit.
EFI_STATUS move_image_to_fit(UINTN *image_addr, UINTN image_size, UINTN alloc_size,
                             UINTN preferred_addr, UINTN align, UINTN min);

// Descriptor i of a map whose stride the firmware gave.
inline EFI_MEMORY_DESCRIPTOR *memory_descriptor_at(EFI_MEMORY_DESCRIPTOR *map, UINTN offset) {
  return reinterpret_cast<EFI_MEMORY_DESCRIPTOR *>(reinterpret_cast<UINT8 *>(map) + offset);
}
