// Services of the stub's console and command-line code that the boot sequence uses.
#pragma once
#include <efi.h>
#include "uefi/console/console.h"

// Level markers in front of a message text.
#define LOG_ERROR "\001" "3"
#define LOG_WARNING "\001" "4"
#define LOG_INFO "\001" "6"
#define LOG_DEBUG "\001" "7"


extern UINT8 opt_novamap;
extern UINT8 opt_disable_early_pci_dma;
extern UINT8 opt_noinitrd;

char *load_options_to_cmdline(EFI_LOADED_IMAGE_PROTOCOL *loaded_image, int *cmdline_size);
EFI_STATUS apply_command_line_options(const char *cmdline);
