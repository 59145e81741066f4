// The boot path's UEFI re-entry: decompresses the kernel to dest and enters it with the tree.
#pragma once
#include <stdint.h>

extern "C" [[noreturn]] void enter_boot_path_from_uefi(uintptr_t dest, uintptr_t tree,
                                                       uint32_t tree_size);
