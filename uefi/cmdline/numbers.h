// Numbers and integer lists in option values.
#pragma once

#include <efi.h>

#define INT_ITEM_NONE 0   // no number at the cursor
#define INT_ITEM_LAST 1   // a number followed by anything but "," or "-"
#define INT_ITEM_COMMA 2  // a number followed by ","; the comma is consumed
#define INT_ITEM_RANGE 3  // a number followed by "-"; the dash stays at the cursor

// Unsigned 64-bit number (modulo 2^64) in `base`, or with base 0 decimal, octal after a
// leading 0 or hexadecimal after 0x. *end, when given, receives the first byte not taken.
UINT64 parse_u64_auto_base(const char *text, const char **end, unsigned base);
// The low 32 bits of parse_u64_auto_base, negated after a leading "-".
int parse_long_auto_base(const char *text, const char **end, unsigned base);
// One integer item of a comma list at *cursor.
int take_int_item(const char **cursor, int *value);
// A comma list with ranges a-b: ints[0] = count, values from ints[1] to ints[nints - 1];
// nints = 0 counts only. Returns the rest of the text.
const char *take_int_list(const char *text, int nints, int *ints);
// A number with an optional K, M, G, T, P or E (either case) power-of-two suffix.
UINT64 parse_size_with_suffix(const char *text, const char **end);
