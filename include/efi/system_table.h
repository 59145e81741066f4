// EFI_SYSTEM_TABLE and its configuration table.
#pragma once

#include "efi/boot_services.h"
#include "efi/console.h"
#include "efi/runtime_services.h"
#include "efi/types.h"

// "IBI SYST": low word 0x20494249, high word 0x54535953.
#define EFI_SYSTEM_TABLE_SIGNATURE 0x5453595320494249ull

struct EFI_CONFIGURATION_TABLE {
  EFI_GUID VendorGuid;
  void *VendorTable;
};

struct EFI_SYSTEM_TABLE {
  EFI_TABLE_HEADER Hdr;
  CHAR16 *FirmwareVendor;
  UINT32 FirmwareRevision;
  EFI_HANDLE ConsoleInHandle;
  EFI_SIMPLE_TEXT_INPUT_PROTOCOL *ConIn;
  EFI_HANDLE ConsoleOutHandle;
  EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL *ConOut;
  EFI_HANDLE StandardErrorHandle;
  EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL *StdErr;
  EFI_RUNTIME_SERVICES *RuntimeServices;
  EFI_BOOT_SERVICES *BootServices;
  UINTN NumberOfTableEntries;
  EFI_CONFIGURATION_TABLE *ConfigurationTable;
};

#if UINTPTR_MAX == 0xffffffffu
static_assert(sizeof(EFI_CONFIGURATION_TABLE) == 20, "EFI_CONFIGURATION_TABLE 32-bit");
static_assert(offsetof(EFI_SYSTEM_TABLE, FirmwareVendor) == 24, "FirmwareVendor");
static_assert(offsetof(EFI_SYSTEM_TABLE, ConIn) == 36, "ConIn");
static_assert(offsetof(EFI_SYSTEM_TABLE, ConOut) == 44, "ConOut");
static_assert(offsetof(EFI_SYSTEM_TABLE, RuntimeServices) == 56, "RuntimeServices");
static_assert(offsetof(EFI_SYSTEM_TABLE, BootServices) == 60, "BootServices");
static_assert(offsetof(EFI_SYSTEM_TABLE, NumberOfTableEntries) == 64, "NumberOfTableEntries");
static_assert(offsetof(EFI_SYSTEM_TABLE, ConfigurationTable) == 68, "ConfigurationTable");
static_assert(sizeof(EFI_SYSTEM_TABLE) == 72, "EFI_SYSTEM_TABLE 32-bit size");
#endif
