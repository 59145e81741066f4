// The device tree handed to the kernel, the exit from boot services and the runtime map.
#pragma once
#include <efi.h>
#include "uefi/memory/memory_map.h"

constexpr UINTN NEW_TREE_SIZE = 0x200000;
constexpr UINT64 RUNTIME_VIRT_START_DEFAULT = 0x20000000;

// Base of the packed virtual addresses given to the runtime regions.
extern UINT64 runtime_virt_start;
// Runtime regions keep their physical addresses as virtual ones (set by the entry from the
// firmware's properties table).
extern UINT8 identity_runtime_map;

// What the exit callback works on. runtime_descs_size bounds the copies of runtime
// descriptors: a final map with more of them than fit makes the callback refuse the exit.
struct final_map_context {
  EFI_MEMORY_DESCRIPTOR *runtime_descs;
  UINT32 *runtime_desc_count;
  UINTN tree_addr;
  UINTN runtime_descs_size;
};

typedef EFI_STATUS (*take_over_callback)(const memory_map_request *req, void *context);

EFI_STATUS build_kernel_tree_and_take_over(EFI_HANDLE image_handle, UINTN *tree_out,
                                           UINT64 initrd_addr, UINT64 initrd_size,
                                           const char *cmdline, const void *old_tree,
                                           UINT32 old_tree_size);
EFI_STATUS take_over_from_firmware(EFI_HANDLE image_handle, const memory_map_request *req,
                                   void *context, take_over_callback callback);
EFI_STATUS final_memory_map_callback(const memory_map_request *req, void *context);
// Sets VirtualStart of every runtime descriptor in the map and copies them to
// runtime_descs. Returns false, having copied what fits, when capacity bytes cannot hold
// them all.
bool build_runtime_virtual_map(EFI_MEMORY_DESCRIPTOR *map, UINTN map_size, UINTN desc_size,
                               EFI_MEMORY_DESCRIPTOR *runtime_descs, UINT32 *runtime_desc_count,
                               UINTN capacity);
