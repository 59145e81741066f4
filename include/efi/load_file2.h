// EFI_LOAD_FILE2_PROTOCOL (same shape as EFI_LOAD_FILE_PROTOCOL).
#pragma once

#include "efi/device_path.h"
#include "efi/types.h"

struct EFI_LOAD_FILE2_PROTOCOL;
typedef EFI_STATUS(EFIAPI *EFI_LOAD_FILE2)(EFI_LOAD_FILE2_PROTOCOL *This,
                                           EFI_DEVICE_PATH_PROTOCOL *FilePath, BOOLEAN BootPolicy,
                                           UINTN *BufferSize, void *Buffer);

struct EFI_LOAD_FILE2_PROTOCOL {
  EFI_LOAD_FILE2 LoadFile;
};
