// The command line from the UTF-16 load options.
#include "uefi/cmdline/char_class.h"
#include "uefi/cmdline/cmdline.h"
#include "uefi/console/console.h"
#include "uefi/console/format.h"
#include "uefi/system_table.h"

namespace {

bool is_high_surrogate(UINT32 u) { return u >= 0xd800 && u <= 0xdbff; }
bool is_low_surrogate(UINT32 u) { return u >= 0xdc00 && u <= 0xdfff; }

// UTF-8 length of the options up to the first U+0000 or U+000A; when that reaches 1024
// bytes or more, the length before the last white space outside double quotes.
UINT32 command_line_length(const CHAR16 *options, UINT32 units) {
  UINT32 count = 0, cut = 0, i = 0;
  bool in_quotes = false;
  while (i < units) {
    UINT32 u = options[i];
    if (u <= 0x7f) {
      if (u == 0 || u == '\n')
        break;
      if (u == '"')
        in_quotes = !in_quotes;
      else if ((char_class_table[u] & CHAR_CLASS_SPACE) && !in_quotes)
        cut = count;
      count += 1;
      i += 1;
    } else if (u <= 0x7ff) {
      count += 2;
      i += 1;
    } else if (is_high_surrogate(u)) {
      if (i + 1 == units)
        break;
      if (is_low_surrogate(options[i + 1])) {
        count += 4;
        i += 2;
      } else {
        count += 3;
        i += 1;
      }
    } else {
      count += 3;
      i += 1;
    }
    if (count >= CMDLINE_MAX + 1) {
      log_printf(LOG_ERROR "ERROR: Command line is too long: truncated to %d bytes\n",
                 static_cast<int>(cut));
      return cut;
    }
  }
  return count;
}

}  // namespace

char *load_options_to_cmdline(EFI_LOADED_IMAGE_PROTOCOL *loaded_image, int *cmdline_size) {
  const CHAR16 *options = static_cast<const CHAR16 *>(loaded_image->LoadOptions);
  UINT32 units = loaded_image->LoadOptionsSize / 2;
  UINT32 n = 0;
  if (options && units)
    n = command_line_length(options, units);
  void *buffer;
  EFI_STATUS status = system_table_ptr->BootServices->AllocatePool(EfiLoaderData, n + 1, &buffer);
  if (EFI_ERROR(status))
    return nullptr;
  char *cmdline = static_cast<char *>(buffer);
  // The engine writes at most n bytes of whole characters, reading no unit beyond those
  // counted above.
  STUB_FMT(snprintf)(cmdline, n + 1, "%.*ls", static_cast<int>(n), options);
  *cmdline_size = static_cast<int>(n + 1);
  return cmdline;
}

void adjust_load_options_hook(void **, UINT32 *) {}
