// Stand-ins for the levelled log and the option flags in the tests of the optional steps
// (the boot-sequence tests bring their own).
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "uefi/optional_step_deps.h"
#include "uefi/system_table.h"

UINT8 opt_novamap, opt_disable_early_pci_dma, opt_noinitrd;

// The conversions the optional steps use: %u %3u %c %s %ls %.0hhu.
int log_printf(const char *format, ...) {
  const char *f = format;
  bool prefix = false;
  if (f[0] == '\001' && f[1] >= '0' && f[1] <= '7') {
    if (f[1] >= '7')
      return 0;
    f += 2;
    prefix = true;
  }
  std::string out;
  va_list ap;
  va_start(ap, format);
  for (; *f; f++) {
    if (*f != '%') {
      out.push_back(*f);
      continue;
    }
    f++;
    char buf[32];
    if (!strncmp(f, "ls", 2)) {
      for (const CHAR16 *s = va_arg(ap, const CHAR16 *); *s; s++)
        out.push_back(*s < 0x80 ? (char)*s : '?');
      f += 1;
    } else if (!strncmp(f, ".0hhu", 5)) {
      unsigned v = (unsigned char)va_arg(ap, unsigned);
      if (v)
        out += std::to_string(v);
      f += 4;
    } else if (!strncmp(f, "3u", 2)) {
      snprintf(buf, sizeof buf, "%3u", va_arg(ap, unsigned));
      out += buf;
      f += 1;
    } else if (*f == 'u') {
      out += std::to_string(va_arg(ap, unsigned));
    } else if (*f == 'c') {
      out.push_back((char)va_arg(ap, int));
    } else if (*f == 's') {
      out += va_arg(ap, const char *);
    }
  }
  va_end(ap);
  if (prefix)
    console_write_utf8("EFI stub: ");
  console_write_utf8(out.c_str());
  return (int)out.size();
}

