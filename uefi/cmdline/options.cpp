// The stub's own options on the command line.
#include "uefi/cmdline/char_class.h"
#include "uefi/cmdline/cmdline.h"
#include "uefi/console/console.h"
#include "uefi/cmdline/video_request.h"
#include "uefi/system_table.h"

#include "lib/runtime.h"

// In initialised data, like every option global.
__attribute__((section(".data"))) UINT8 opt_noinitrd = 0;
__attribute__((section(".data"))) UINT8 opt_nochunk = 0;
__attribute__((section(".data"))) UINT8 opt_novamap = 0;
__attribute__((section(".data"))) UINT8 opt_disable_early_pci_dma = 0;

namespace {

// nochunk and novamap are set both ways, so a later "efi=" without them clears them again. The DMA
// option changes only when named, and the "no_" form is tested second, so it wins when one list
// holds both.
void apply_efi_items(const char *list) {
  opt_nochunk = list_has_item(list, "nochunk") ? 1 : 0;
  opt_novamap = list_has_item(list, "novamap") ? 1 : 0;
  if (list_has_item(list, "disable_early_pci_dma"))
    opt_disable_early_pci_dma = 1;
  if (list_has_item(list, "no_disable_early_pci_dma"))
    opt_disable_early_pci_dma = 0;
  if (list_has_item(list, "debug"))
    message_threshold = MESSAGE_THRESHOLD_VERBOSE;
}

}  // namespace

EFI_STATUS apply_command_line_options(const char *cmdline) {
  if (!cmdline)
    return EFI_SUCCESS;
  size_t len = strnlen(cmdline, CMDLINE_MAX);
  EFI_BOOT_SERVICES *bs = system_table_ptr->BootServices;
  void *buffer;
  EFI_STATUS status = bs->AllocatePool(EfiLoaderData, len + 1, &buffer);
  if (EFI_ERROR(status))
    return status;
  // split_next_param writes NULs into its text, so it works on this copy and the caller's command
  // line stays whole for the kernel.
  char *copy = static_cast<char *>(buffer);
  memcpy(copy, cmdline, len);
  copy[len] = 0;

  char *p = skip_space_class(copy);
  while (*p) {
    char *name, *value;
    p = split_next_param(p, &name, &value);
    // A bare "--" ends the scan, and options after it have no effect here; "--=x" has a value and
    // is passed over.
    if (strcmp(name, "--") == 0) {
      if (!value)
        break;
    } else if (strcmp(name, "quiet") == 0) {
      // Shares its variable with "efi=debug", so the later of the two decides.
      message_threshold = MESSAGE_THRESHOLD_QUIET;
    } else if (strcmp(name, "noinitrd") == 0) {
      opt_noinitrd = 1;
    } else if (strcmp(name, "efi") == 0) {
      if (value)
        apply_efi_items(value);
    } else if (strcmp(name, "video") == 0) {
      if (value && strncmp(value, "efifb:", 6) == 0)
        parse_video_request(value + 6);
    }
    // "nokaslr" and everything else are the kernel's.
  }
  bs->FreePool(copy);
  return EFI_SUCCESS;
}
