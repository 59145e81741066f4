// Stand-ins for the command-line services until their own code is linked.
#include "uefi/stub_services.h"
#include "uefi/system_table.h"
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

UINT8 opt_novamap, opt_disable_early_pci_dma, opt_noinitrd;

void reset_stub_options() {
  opt_novamap = opt_disable_early_pci_dma = opt_noinitrd = 0;
  message_threshold = MESSAGE_THRESHOLD_DEFAULT;
}

// LoadOptionsSize counts bytes, so it is halved to get UTF-16 units: 10 bytes give 5 characters
// and a 6-byte buffer with the NUL. An odd last byte is dropped. The caller owns the pool buffer;
// on failure *size is left unwritten.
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
  // The copy is never filled or read. It only puts one allocation and one release through the
  // pool, and a failure returns before any option changes.
  EFI_STATUS st = system_table_ptr->BootServices->AllocatePool(EfiLoaderData, strlen(cmdline) + 1, &copy);
  if (st != EFI_SUCCESS)
    return st;
  // The added spaces let " quiet " match as a whole word at either end of the line.
  std::string s = std::string(" ") + cmdline + " ";
  if (s.find(" quiet ") != std::string::npos)
    message_threshold = MESSAGE_THRESHOLD_QUIET;
  // Checked after quiet, so "quiet efi=debug" ends up verbose.
  if (s.find("efi=debug") != std::string::npos)
    message_threshold = MESSAGE_THRESHOLD_VERBOSE;
  if (s.find("novamap") != std::string::npos)
    opt_novamap = 1;
  if (s.find(" noinitrd ") != std::string::npos)
    opt_noinitrd = 1;
  system_table_ptr->BootServices->FreePool(copy);
  return EFI_SUCCESS;
}
