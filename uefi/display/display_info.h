// The display-information table handed to the kernel, and the display step.
#pragma once
#include <stddef.h>
#include <stdint.h>

#include "efi.h"

enum : uint8_t { DISPLAY_TYPE_UEFI_FB = 0x70 };
enum : uint32_t { FEATURE_HIGH_BASE = 2 };

// 64 bytes, little-endian and packed; the kernel reads it byte for byte.
struct __attribute__((packed)) display_info_record {
  uint8_t unused_00[0x0f];
  uint8_t display_type;  // 0x0f
  uint8_t unused_10[2];
  uint16_t width;        // 0x12
  uint16_t height;       // 0x14
  uint16_t depth_bits;   // 0x16
  uint32_t fb_base_low;  // 0x18
  uint32_t fb_size;      // 0x1c
  uint8_t unused_20[4];
  uint16_t stride_bytes;  // 0x24
  uint8_t red_width;      // 0x26
  uint8_t red_shift;
  uint8_t green_width;
  uint8_t green_shift;
  uint8_t blue_width;
  uint8_t blue_shift;
  uint8_t spare_width;
  uint8_t spare_shift;  // 0x2d
  uint8_t unused_2e[4];
  uint16_t page_count;  // 0x32
  uint8_t unused_34[2];
  uint32_t feature_bits;  // 0x36
  uint32_t fb_base_high;  // 0x3a
  uint8_t unused_3e[2];
};
static_assert(sizeof(display_info_record) == 64, "display record is 64 bytes");
static_assert(offsetof(display_info_record, stride_bytes) == 0x24, "layout");
static_assert(offsetof(display_info_record, page_count) == 0x32, "layout");
static_assert(offsetof(display_info_record, feature_bits) == 0x36, "layout");

// A zeroed record installed under DISPLAY_INFO_CONFIG_TABLE_GUID, or null.
display_info_record *create_display_info_table();

// Uninstalls and frees the record; null does nothing.
void drop_display_info_table(display_info_record *record);

// Chooses an adapter and mode (as video_request asks) and fills the record.
EFI_STATUS prepare_frame_buffer(display_info_record *record, const EFI_GUID *gop_guid,
                                UINTN handle_bytes);
