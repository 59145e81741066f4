// Stand-ins for the console and command-line services until their own code is linked.
#include "uefi/stub_services.h"
#include "uefi/system_table.h"
#include <cstdarg>
#include <cstdio>
#include <string>

UINT8 opt_novamap, opt_disable_early_pci_dma, opt_noinitrd;

int log_printf(const char *format, ...) {
  char buf[256];
  const char *text = format;
  bool prefix = false;
  if (text[0] == '\001') {
    if (text[1] >= '7')
      return 0;
    text += 2;
    prefix = true;
  }
  va_list ap;
  va_start(ap, format);
  int n = vsnprintf(buf, sizeof(buf), text, ap);
  va_end(ap);
  std::u16string out = prefix ? u"EFI stub: " : u"";
  for (const char *p = buf; *p; p++) {
    if (*p == '\n')
      out.push_back(u'\r');
    out.push_back(static_cast<unsigned char>(*p));
  }
  system_table_ptr->ConOut->OutputString(system_table_ptr->ConOut, const_cast<CHAR16 *>(out.c_str()));
  return n;
}

void quiesce_pci_bus_masters() {}
