// Base types of the UEFI binding. On the image (32-bit ARM) UINTN and pointers are 32 bits
// and EFIAPI is the plain AAPCS; in test builds on another host UINTN follows the pointer
// width, so the same code stays correct there.
#pragma once

#include <stddef.h>
#include <stdint.h>

#define EFIAPI

typedef uint8_t UINT8;
typedef int8_t INT8;
typedef uint16_t UINT16;
typedef int16_t INT16;
typedef uint32_t UINT32;
typedef int32_t INT32;
typedef uint64_t UINT64;
typedef int64_t INT64;
typedef uintptr_t UINTN;
typedef intptr_t INTN;
typedef uint8_t BOOLEAN;
typedef char16_t CHAR16;
typedef char CHAR8;
typedef void VOID;

#define EFI_TRUE ((BOOLEAN)1)
#define EFI_FALSE ((BOOLEAN)0)

typedef UINTN EFI_STATUS;
typedef void *EFI_HANDLE;
typedef void *EFI_EVENT;
typedef UINTN EFI_TPL;
typedef UINT64 EFI_LBA;
typedef UINT64 EFI_PHYSICAL_ADDRESS;
typedef UINT64 EFI_VIRTUAL_ADDRESS;

// Enumerations of the binding are carried as 32-bit values so that struct layouts do not
// depend on the compiler's enum size.
typedef UINT32 EFI_MEMORY_TYPE;
typedef UINT32 EFI_ALLOCATE_TYPE;
typedef UINT32 EFI_TIMER_DELAY;
typedef UINT32 EFI_LOCATE_SEARCH_TYPE;
typedef UINT32 EFI_INTERFACE_TYPE;
typedef UINT32 EFI_RESET_TYPE;

struct EFI_GUID {
  UINT32 Data1;
  UINT16 Data2;
  UINT16 Data3;
  UINT8 Data4[8];
};

// GUIDs are written as in their text form: Data1-Data2-Data3-Data4[0..1]-Data4[2..7].
#define EFI_GUID_INIT(d1, d2, d3, b0, b1, b2, b3, b4, b5, b6, b7)        \
  {                                                                      \
    (d1), (d2), (d3), { (b0), (b1), (b2), (b3), (b4), (b5), (b6), (b7) } \
  }

inline bool efi_guid_equal(const EFI_GUID &a, const EFI_GUID &b) {
  const UINT8 *p = reinterpret_cast<const UINT8 *>(&a);
  const UINT8 *q = reinterpret_cast<const UINT8 *>(&b);
  for (unsigned i = 0; i < sizeof(EFI_GUID); ++i)
    if (p[i] != q[i])
      return false;
  return true;
}

struct EFI_TIME {
  UINT16 Year;
  UINT8 Month;
  UINT8 Day;
  UINT8 Hour;
  UINT8 Minute;
  UINT8 Second;
  UINT8 Pad1;
  UINT32 Nanosecond;
  INT16 TimeZone;
  UINT8 Daylight;
  UINT8 Pad2;
};

struct EFI_TIME_CAPABILITIES {
  UINT32 Resolution;
  UINT32 Accuracy;
  BOOLEAN SetsToZero;
};

struct EFI_TABLE_HEADER {
  UINT64 Signature;
  UINT32 Revision;
  UINT32 HeaderSize;
  UINT32 CRC32;
  UINT32 Reserved;
};

static_assert(sizeof(EFI_GUID) == 16, "EFI_GUID");
static_assert(sizeof(EFI_TIME) == 16, "EFI_TIME");
static_assert(sizeof(EFI_TABLE_HEADER) == 24, "EFI_TABLE_HEADER");
