// The option text's occurrences in the raw UTF-16 load options and the file names after them.
#include "uefi/loaders/option_scan.h"

#include <string.h>

#include "byte_order.h"
#include "uefi/loaders/load_files.h"

namespace {

void advance(option_scan *scan, uint32_t units) {
  scan->cursor += 2 * units;
  scan->units_left -= units;
}

}  // namespace

bool scan_for_option(option_scan *scan, const CHAR16 *option, uint32_t option_bytes) {
  uint32_t option_units = option_bytes / 2;
  for (uint32_t p = 0; option_units + p < scan->units_left; p++) {
    if (memcmp(scan->cursor + 2 * p, option, option_bytes) == 0) {
      advance(scan, p + option_units);
      return true;
    }
  }
  return false;
}

void take_file_name(option_scan *scan, CHAR16 *name) {
  while (scan->units_left > 0) {
    uint16_t u = load_le16(scan->cursor);
    if (u != '\\' && u != '/')
      break;
    advance(scan, 1);
  }
  uint32_t n = 0;
  while (scan->units_left > 0 && n < FILE_NAME_UNITS - 1) {
    uint16_t u = load_le16(scan->cursor);
    advance(scan, 1);
    if (u == 0 || u == ' ' || u == '\n')
      break;
    name[n++] = u == '/' ? '\\' : u;
  }
  name[n] = 0;
}
