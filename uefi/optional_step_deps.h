// Services of the console, command-line and device-tree code that the optional steps use.
#pragma once
#include <efi.h>

#include "uefi/stub_services.h"

void console_write_utf8(const char *text);
EFI_STATUS wait_key_with_timeout(UINT32 microseconds, EFI_INPUT_KEY *key);
UINT64 parse_u64_auto_base(const char *text, const char **end, unsigned base);
void adjust_load_options_hook(void **options, UINT32 *options_size);
