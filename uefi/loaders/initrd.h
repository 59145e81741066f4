// The initial RAM disk from the loader's LoadFile2 protocol on the initrd media path.
#pragma once
#include <stdint.h>

#include "efi.h"

// The vendor-media device path (24 bytes) that a loader offering an initrd installs.
extern const uint8_t initrd_media_path[24];

// Places the initrd in pages wholly at or below hard_limit; the pages held are exactly those
// that cover the size the load reported. No initrd offered: success with address and size 0.
EFI_STATUS request_initrd_from_loader(EFI_LOADED_IMAGE_PROTOCOL *loaded_image, UINTN *addr_out,
                                      UINTN *size_out, UINTN soft_limit, UINTN hard_limit);
