// Placement of the kernel's region in memory claimed from the firmware.
#pragma once
#include <efi.h>
#include "image_layout.h"  // KERNEL_LOAD_OFFSET, shared with the boot path

constexpr UINTN KERNEL_BASE_ALIGN = 0x200000;
constexpr UINTN KERNEL_BASE_SLACK = 0x3000;
constexpr UINTN KERNEL_REGION_OFFSET = 0x3000;
constexpr UINTN KERNEL_REGION_MIN_SIZE = 0x2000000;

// Bytes from the region's start that the kernel needs: the section table page and room
// below the destination, the decompressed image and its zero-initialised data. Read from
// the image's own payload size word and "KLSZ" tag.
UINT64 kernel_room_needed();
// The region for a kernel that needs the given room: at least 32 MiB, page-rounded.
UINT64 kernel_region_size(UINT64 room);

EFI_STATUS reserve_kernel_region(UINTN *image_addr, UINTN *image_size, UINTN *reserve_addr,
                                 UINTN *reserve_size, EFI_LOADED_IMAGE_PROTOCOL *loaded_image);
