// The display step: adapter choice, mode choice (or the mode listing) and the record.
#include <string.h>

#include "uefi/console/console.h"
#include "uefi/display/display_info.h"
#include "uefi/display/pixel_format.h"
#include "uefi/cmdline/video_request.h"
#include "uefi/system_table.h"

namespace {

const EFI_GUID console_out_device_guid = EFI_CONSOLE_OUT_DEVICE_GUID;

enum : uint32_t { KEY_WAIT_US = 10000000 };

// What the mode choice needs of one mode, copied out of the firmware's record.
struct mode_facts {
  uint32_t width;
  uint32_t height;
  uint32_t format;
  uint32_t depth;
};

mode_facts facts_of(const EFI_GRAPHICS_OUTPUT_MODE_INFORMATION *info) {
  const EFI_PIXEL_BITMASK &m = info->PixelInformation;
  return {info->HorizontalResolution, info->VerticalResolution,
          static_cast<uint32_t>(info->PixelFormat),
          pixel_depth(static_cast<uint32_t>(info->PixelFormat), m.RedMask, m.GreenMask, m.BlueMask,
                      m.ReservedMask)};
}

// QueryMode with the firmware's record freed at once; false when the query failed.
bool query_mode(EFI_GRAPHICS_OUTPUT_PROTOCOL *gop, uint32_t mode, mode_facts *out) {
  UINTN info_size;
  EFI_GRAPHICS_OUTPUT_MODE_INFORMATION *info;
  if (gop->QueryMode(gop, mode, &info_size, &info) != EFI_SUCCESS)
    return false;
  *out = facts_of(info);
  system_table_ptr->BootServices->FreePool(info);
  return true;
}

EFI_GRAPHICS_OUTPUT_PROTOCOL *choose_adapter(EFI_HANDLE *handles, UINTN count,
                                             const EFI_GUID *gop_guid) {
  EFI_BOOT_SERVICES *bs = system_table_ptr->BootServices;
  EFI_GRAPHICS_OUTPUT_PROTOCOL *fallback = nullptr;
  for (UINTN i = 0; i < count; i++) {
    void *iface;
    if (bs->HandleProtocol(handles[i], gop_guid, &iface) != EFI_SUCCESS)
      continue;
    EFI_GRAPHICS_OUTPUT_PROTOCOL *gop = static_cast<EFI_GRAPHICS_OUTPUT_PROTOCOL *>(iface);
    if (!pixel_format_usable(static_cast<uint32_t>(gop->Mode->Info->PixelFormat)))
      continue;
    void *con_out;
    if (bs->HandleProtocol(handles[i], &console_out_device_guid, &con_out) == EFI_SUCCESS)
      return gop;
    if (!fallback)
      fallback = gop;
  }
  return fallback;
}

bool resolution_matches(const mode_facts &m) {
  return m.width == video_request.mode_or_width && m.height == video_request.height &&
         (video_request.pixel_format < 0 ||
          static_cast<uint32_t>(video_request.pixel_format) == m.format) &&
         (video_request.depth == 0 || video_request.depth == m.depth);
}

uint32_t choose_numbered_mode(EFI_GRAPHICS_OUTPUT_PROTOCOL *gop, uint32_t cur) {
  uint32_t n = video_request.mode_or_width;
  if (n == cur)
    return cur;
  mode_facts m;
  if (n >= gop->Mode->MaxMode) {
    log_printf(LOG_ERROR "ERROR: Requested mode is invalid\n");
    return cur;
  }
  if (!query_mode(gop, n, &m)) {
    log_printf(LOG_ERROR "ERROR: Couldn't get mode information\n");
    return cur;
  }
  if (!pixel_format_usable(m.format)) {
    log_printf(LOG_ERROR "ERROR: Invalid PixelFormat\n");
    return cur;
  }
  return n;
}

uint32_t choose_resolution(EFI_GRAPHICS_OUTPUT_PROTOCOL *gop, uint32_t cur) {
  if (resolution_matches(facts_of(gop->Mode->Info)))
    return cur;
  uint32_t max = gop->Mode->MaxMode;
  for (uint32_t n = 0; n < max; n++) {
    mode_facts m;
    if (n == cur || !query_mode(gop, n, &m) || !pixel_format_usable(m.format))
      continue;
    if (resolution_matches(m))
      return n;
  }
  log_printf(LOG_ERROR "ERROR: Couldn't find requested mode\n");
  return cur;
}

uint32_t choose_best_mode(EFI_GRAPHICS_OUTPUT_PROTOCOL *gop, uint32_t cur) {
  mode_facts best = facts_of(gop->Mode->Info);
  uint32_t best_area = best.width * best.height;
  uint32_t target = cur;
  uint32_t max = gop->Mode->MaxMode;
  for (uint32_t n = 0; n < max; n++) {
    mode_facts m;
    if (n == cur || !query_mode(gop, n, &m) || !pixel_format_usable(m.format))
      continue;
    uint32_t area = m.width * m.height;
    if (area > best_area || (area == best_area && m.depth > best.depth)) {
      best = m;
      best_area = area;
      target = n;
    }
  }
  return target;
}

void list_modes(EFI_GRAPHICS_OUTPUT_PROTOCOL *gop, uint32_t cur) {
  uint32_t max = gop->Mode->MaxMode;
  log_printf("Available graphics modes are 0-%u\n", max - 1);
  console_write_utf8("  * = current mode\n  - = unusable mode\n");
  for (uint32_t n = 0; n < max; n++) {
    mode_facts m;
    if (!query_mode(gop, n, &m))
      continue;
    const char *name;
    uint8_t depth = 0;
    switch (m.format) {
      case 0:
        name = "rgb";
        break;
      case 1:
        name = "bgr";
        break;
      case 2:
        name = "";
        depth = static_cast<uint8_t>(m.depth);
        break;
      case 3:
        name = "blt";
        break;
      default:
        name = "xxx";
        break;
    }
    log_printf("Mode %3u %c%c: Resolution %ux%u-%s%.0hhu\n", n, n == cur ? '*' : ' ',
               pixel_format_usable(m.format) ? ' ' : '-', m.width, m.height, name, depth);
  }
  console_write_utf8("\nPress any key to continue (or wait 10 seconds)\n");
  EFI_INPUT_KEY key;
  EFI_STATUS st = wait_key_with_timeout(KEY_WAIT_US, &key);
  if (st != EFI_SUCCESS && st != EFI_TIMEOUT) {
    log_printf(LOG_ERROR "ERROR: Unable to read key, continuing in 10 seconds\n");
    system_table_ptr->BootServices->Stall(KEY_WAIT_US);
  }
}

uint32_t choose_mode(EFI_GRAPHICS_OUTPUT_PROTOCOL *gop) {
  uint32_t cur = gop->Mode->Mode;
  switch (video_request.kind) {
    case VIDEO_REQUEST_MODE:
      return choose_numbered_mode(gop, cur);
    case VIDEO_REQUEST_RESOLUTION:
      return choose_resolution(gop, cur);
    case VIDEO_REQUEST_AUTO:
      return choose_best_mode(gop, cur);
    case VIDEO_REQUEST_LIST:
      list_modes(gop, cur);
      return cur;
    default:
      return cur;
  }
}

void fill_record(display_info_record *r, EFI_GRAPHICS_OUTPUT_PROTOCOL *gop) {
  EFI_GRAPHICS_OUTPUT_PROTOCOL_MODE *mode = gop->Mode;
  const EFI_GRAPHICS_OUTPUT_MODE_INFORMATION *info = mode->Info;
  uint64_t base = mode->FrameBufferBase;
  r->display_type = DISPLAY_TYPE_UEFI_FB;
  r->width = static_cast<uint16_t>(info->HorizontalResolution);
  r->height = static_cast<uint16_t>(info->VerticalResolution);
  r->fb_base_high = static_cast<uint32_t>(base >> 32);
  r->fb_base_low = static_cast<uint32_t>(base);
  r->page_count = 1;
  if (r->fb_base_high != 0)
    r->feature_bits |= FEATURE_HIGH_BASE;
  uint32_t line = info->PixelsPerScanLine;
  switch (static_cast<uint32_t>(info->PixelFormat)) {
    case 0:
      r->red_width = 8, r->red_shift = 0, r->green_width = 8, r->green_shift = 8;
      r->blue_width = 8, r->blue_shift = 16, r->spare_width = 8, r->spare_shift = 24;
      r->depth_bits = 32;
      r->stride_bytes = static_cast<uint16_t>(line * 4);
      break;
    case 2: {
      const EFI_PIXEL_BITMASK &m = info->PixelInformation;
      uint8_t rs, rw, gs, gw, bs, bw, ss, sw;
      mask_position_and_width(m.RedMask, &rs, &rw);
      mask_position_and_width(m.GreenMask, &gs, &gw);
      mask_position_and_width(m.BlueMask, &bs, &bw);
      mask_position_and_width(m.ReservedMask, &ss, &sw);
      r->red_width = rw, r->red_shift = rs, r->green_width = gw, r->green_shift = gs;
      r->blue_width = bw, r->blue_shift = bs, r->spare_width = sw, r->spare_shift = ss;
      uint32_t depth = static_cast<uint32_t>(rw) + gw + bw + sw;
      r->depth_bits = static_cast<uint16_t>(depth);
      r->stride_bytes = static_cast<uint16_t>(line * depth / 8);
      break;
    }
    default:
      r->red_width = 8, r->red_shift = 16, r->green_width = 8, r->green_shift = 8;
      r->blue_width = 8, r->blue_shift = 0, r->spare_width = 8, r->spare_shift = 24;
      r->depth_bits = 32;
      r->stride_bytes = static_cast<uint16_t>(line * 4);
      break;
  }
  r->fb_size = static_cast<uint32_t>(r->stride_bytes) * static_cast<uint32_t>(r->height);
  r->feature_bits |= 1;
}

}  // namespace

EFI_STATUS prepare_frame_buffer(display_info_record *record, const EFI_GUID *gop_guid,
                                UINTN handle_bytes) {
  EFI_BOOT_SERVICES *bs = system_table_ptr->BootServices;
  void *buffer;
  EFI_STATUS st = bs->AllocatePool(EfiLoaderData, handle_bytes, &buffer);
  if (st != EFI_SUCCESS)
    return st;
  EFI_HANDLE *handles = static_cast<EFI_HANDLE *>(buffer);
  st = bs->LocateHandle(ByProtocol, gop_guid, nullptr, &handle_bytes, handles);
  if (st != EFI_SUCCESS) {
    bs->FreePool(buffer);
    return st;
  }
  EFI_GRAPHICS_OUTPUT_PROTOCOL *gop =
      choose_adapter(handles, handle_bytes / sizeof(EFI_HANDLE), gop_guid);
  if (!gop) {
    bs->FreePool(buffer);
    return EFI_NOT_FOUND;
  }
  uint32_t target = choose_mode(gop);
  if (target != gop->Mode->Mode && gop->SetMode(gop, target) != EFI_SUCCESS)
    log_printf(LOG_ERROR "ERROR: Failed to set requested mode\n");
  fill_record(record, gop);
  bs->FreePool(buffer);
  return EFI_SUCCESS;
}
