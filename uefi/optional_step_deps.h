// Services of the command-line code that the optional steps use.
#pragma once
#include <efi.h>

UINT64 parse_u64_auto_base(const char *text, const char **end, unsigned base);
void adjust_load_options_hook(void **options, UINT32 *options_size);
