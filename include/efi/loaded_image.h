// EFI_LOADED_IMAGE_PROTOCOL.
#pragma once

#include "efi/boot_services.h"
#include "efi/device_path.h"
#include "efi/types.h"

struct EFI_SYSTEM_TABLE;

#define EFI_LOADED_IMAGE_PROTOCOL_REVISION 0x1000

struct EFI_LOADED_IMAGE_PROTOCOL {
  UINT32 Revision;
  EFI_HANDLE ParentHandle;
  EFI_SYSTEM_TABLE *SystemTable;
  EFI_HANDLE DeviceHandle;
  EFI_DEVICE_PATH_PROTOCOL *FilePath;
  void *Reserved;
  UINT32 LoadOptionsSize;
  void *LoadOptions;
  void *ImageBase;
  UINT64 ImageSize;
  EFI_MEMORY_TYPE ImageCodeType;
  EFI_MEMORY_TYPE ImageDataType;
  EFI_IMAGE_UNLOAD Unload;
};

#if UINTPTR_MAX == 0xffffffffu
static_assert(offsetof(EFI_LOADED_IMAGE_PROTOCOL, DeviceHandle) == 12, "DeviceHandle");
static_assert(offsetof(EFI_LOADED_IMAGE_PROTOCOL, LoadOptionsSize) == 24, "LoadOptionsSize");
static_assert(offsetof(EFI_LOADED_IMAGE_PROTOCOL, LoadOptions) == 28, "LoadOptions");
static_assert(offsetof(EFI_LOADED_IMAGE_PROTOCOL, ImageBase) == 32, "ImageBase");
static_assert(offsetof(EFI_LOADED_IMAGE_PROTOCOL, ImageSize) == 40, "ImageSize");
static_assert(offsetof(EFI_LOADED_IMAGE_PROTOCOL, Unload) == 56, "Unload");
static_assert(sizeof(EFI_LOADED_IMAGE_PROTOCOL) == 64, "EFI_LOADED_IMAGE_PROTOCOL 32-bit");
#endif
