// The kernel command line from the load options, and the stub's own options in it.
#pragma once

#include <efi.h>

#define CMDLINE_MAX 1023

// Option state, in the stub's initialised data; written by apply_command_line_options
// (and opt_novamap once more by the entry).
extern UINT8 opt_noinitrd;
extern UINT8 opt_nochunk;
extern UINT8 opt_novamap;
extern UINT8 opt_disable_early_pci_dma;

// The load options as a NUL-terminated UTF-8 pool string (EfiLoaderData) of at most
// CMDLINE_MAX bytes, cut before the last white space outside quotes when longer;
// *cmdline_size = its length + 1. Null when the pool allocation fails.
char *load_options_to_cmdline(EFI_LOADED_IMAGE_PROTOCOL *loaded_image, int *cmdline_size);
// Scans a copy of the command line and sets the option state. EFI_SUCCESS (also for
// null), or the status of a failed AllocatePool before anything changed.
EFI_STATUS apply_command_line_options(const char *cmdline);
// Called by the file loader on its copies of the load options; leaves both as they are.
void adjust_load_options_hook(void **options, UINT32 *options_size);

// Cuts the next parameter out of text in place: *name, *value (null without "="); returns
// where the next parameter begins.
char *split_next_param(char *text, char **name, char **value);
// 1 when item equals one whole element of the comma-separated list.
int list_has_item(const char *list, const char *item);
