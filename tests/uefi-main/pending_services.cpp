// Stand-ins for the console and command-line services until their own code is linked.
#include "uefi/stub_services.h"
#include "uefi/system_table.h"
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

UINT8 opt_novamap, opt_disable_early_pci_dma, opt_noinitrd;
int message_threshold = 7;

void reset_stub_options() {
  opt_novamap = opt_disable_early_pci_dma = opt_noinitrd = 0;
  message_threshold = 7;
}

int log_printf(const char *format, ...) {
  char buf[256];
  const char *text = format;
  bool prefix = false;
  if (text[0] == '\001') {
    if (text[1] - '0' >= message_threshold)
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
  if (system_table_ptr->ConOut)
    system_table_ptr->ConOut->OutputString(system_table_ptr->ConOut, const_cast<CHAR16 *>(out.c_str()));
  return n;
}

char *load_options_to_cmdline(EFI_LOADED_IMAGE_PROTOCOL *image, int *size) {
  const CHAR16 *units = static_cast<const CHAR16 *>(image->LoadOptions);
  size_t n = units ? image->LoadOptionsSize / 2 : 0;
  void *buf;
  if (system_table_ptr->BootServices->AllocatePool(EfiLoaderData, n + 1, &buf) != EFI_SUCCESS)
    return nullptr;
  char *s = static_cast<char *>(buf);
  for (size_t i = 0; i < n; i++)
    s[i] = static_cast<char>(units[i]);
  s[n] = 0;
  *size = static_cast<int>(n + 1);
  return s;
}

EFI_STATUS apply_command_line_options(const char *cmdline) {
  if (!cmdline)
    return EFI_SUCCESS;
  void *copy;
  EFI_STATUS st = system_table_ptr->BootServices->AllocatePool(EfiLoaderData, strlen(cmdline) + 1, &copy);
  if (st != EFI_SUCCESS)
    return st;
  std::string s = std::string(" ") + cmdline + " ";
  if (s.find(" quiet ") != std::string::npos)
    message_threshold = 4;
  if (s.find("efi=debug") != std::string::npos)
    message_threshold = 10;
  if (s.find("novamap") != std::string::npos)
    opt_novamap = 1;
  if (s.find(" noinitrd ") != std::string::npos)
    opt_noinitrd = 1;
  system_table_ptr->BootServices->FreePool(copy);
  return EFI_SUCCESS;
}
