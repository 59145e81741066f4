// Scanning raw UTF-16 load options for an option text and the file name after it.
#pragma once
#include <stdint.h>

#include "efi.h"

struct option_scan {
  const uint8_t *cursor;  // first unit not yet consumed (may be unaligned)
  uint32_t units_left;
};

// Moves past the next occurrence of the option (at least one unit must follow it); false
// when there is none.
bool scan_for_option(option_scan *scan, const CHAR16 *option, uint32_t option_bytes);

// Builds the name after an occurrence into name[FILE_NAME_UNITS]: leading slashes and
// backslashes skipped, up to NUL, space or line feed (consumed) or 255 units, each slash
// written as a backslash; NUL-terminated.
void take_file_name(option_scan *scan, CHAR16 *name);
