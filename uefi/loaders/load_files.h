// Files named by a load option ("dtb=..."), read from the image's own volume into pages.
#pragma once
#include <stdint.h>

#include "efi.h"

enum : uint32_t {
  FILE_INFO_AREA_SIZE = 592,
  FILE_NAME_UNITS = 256,
};

// Every occurrence of `option` (UTF-16, option_bytes long) in the raw load options names a
// file; the files are joined end to end in one page buffer. On success *addr_out is the
// buffer (0 when no file was read) and *size_out its byte count; the caller owns the pages.
EFI_STATUS load_files_from_option(EFI_LOADED_IMAGE_PROTOCOL *loaded_image, const CHAR16 *option,
                                  uint32_t option_bytes, UINTN soft_limit, UINTN hard_limit,
                                  UINTN *addr_out, UINTN *size_out);
