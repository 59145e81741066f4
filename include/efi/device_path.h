// Device-path nodes: a type, a subtype and a little-endian 16-bit length of the whole node.
#pragma once

#include "byte_order.h"
#include "efi/types.h"

struct EFI_DEVICE_PATH_PROTOCOL {
  UINT8 Type;
  UINT8 SubType;
  UINT8 Length[2];
};

#define HARDWARE_DEVICE_PATH 0x01
#define ACPI_DEVICE_PATH 0x02
#define MESSAGING_DEVICE_PATH 0x03
#define MEDIA_DEVICE_PATH 0x04
#define BBS_DEVICE_PATH 0x05
#define END_DEVICE_PATH_TYPE 0x7f

#define END_ENTIRE_DEVICE_PATH_SUBTYPE 0xff
#define END_INSTANCE_DEVICE_PATH_SUBTYPE 0x01

#define MEDIA_HARDDRIVE_DP 0x01
#define MEDIA_CDROM_DP 0x02
#define MEDIA_VENDOR_DP 0x03
#define MEDIA_FILEPATH_DP 0x04
#define MEDIA_PROTOCOL_DP 0x05

// Vendor-defined node (any type; the media one is type 4, subtype 3). Byte-aligned: the
// GUID follows the 4-byte header directly and nodes may sit at any address.
struct VENDOR_DEVICE_PATH {
  EFI_DEVICE_PATH_PROTOCOL Header;
  UINT8 Guid[16];
};

// File-path media node: a NUL-terminated UTF-16 name follows the header (unaligned).
struct FILEPATH_DEVICE_PATH {
  EFI_DEVICE_PATH_PROTOCOL Header;
  // CHAR16 PathName[] follows
};

inline UINT16 efi_device_path_node_length(const EFI_DEVICE_PATH_PROTOCOL *node) {
  return load_le16(node->Length);
}

inline bool efi_device_path_is_end(const EFI_DEVICE_PATH_PROTOCOL *node) {
  return node->Type == END_DEVICE_PATH_TYPE && node->SubType == END_ENTIRE_DEVICE_PATH_SUBTYPE;
}

static_assert(sizeof(EFI_DEVICE_PATH_PROTOCOL) == 4, "device path header");
static_assert(sizeof(VENDOR_DEVICE_PATH) == 20, "vendor node");
