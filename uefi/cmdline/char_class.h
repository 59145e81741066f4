// Character classes of bytes (Latin-1 above 0x7f; 0xa0 counts as space).
#pragma once

#include <efi.h>

#define CHAR_CLASS_UPPER 0x01
#define CHAR_CLASS_LOWER 0x02
#define CHAR_CLASS_DIGIT 0x04
#define CHAR_CLASS_CONTROL 0x08
#define CHAR_CLASS_PUNCT 0x10
#define CHAR_CLASS_SPACE 0x20
#define CHAR_CLASS_HEX 0x40
#define CHAR_CLASS_HARD_SPACE 0x80

extern const UINT8 char_class_table[256];

// The first position at or after p whose byte lacks CHAR_CLASS_SPACE (the NUL lacks it).
char *skip_space_class(const char *p);
