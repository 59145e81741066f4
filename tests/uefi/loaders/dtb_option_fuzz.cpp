// The "dtb=" name scan on arbitrary UTF-16 load options, read from an exact-size buffer.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "uefi/loaders/load_files.h"
#include "uefi/loaders/option_scan.h"

// Runs the scan-and-take loop over the input as load options and aborts if a name holds a slash,
// space or line feed, exceeds its buffer, or leaves cursor and unit count disagreeing.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  uint8_t *options = (uint8_t *)malloc(size ? size : 1);
  memcpy(options, data, size);
  static const CHAR16 dtb[] = u"dtb=";
  option_scan scan = {options, (uint32_t)(size / 2)};
  CHAR16 name[FILE_NAME_UNITS];
  while (scan_for_option(&scan, dtb, 8)) {
    uint32_t before = scan.units_left;
    take_file_name(&scan, name);
    size_t n = 0;
    while (name[n] != 0) {
      if (name[n] == u'/' || name[n] == u' ' || name[n] == u'\n')
        abort();
      n++;
    }
    if (n > FILE_NAME_UNITS - 1 || scan.units_left > before)
      abort();
    // With 7 input bytes the end is options + 6: the odd byte belongs to no unit.
    if (scan.cursor + 2 * scan.units_left != options + (size / 2) * 2)
      abort();
  }
  free(options);
  return 0;
}
