// Number parsing for option values. Digits are the bytes 0-9, A-F and a-f.
#include "uefi/cmdline/numbers.h"

#include "uefi/cmdline/char_class.h"

namespace {

// Turns option text into integers; there is no error value, so callers judge success by how far
// the end pointer moved or by the item code. The other parsers build on parse_u64_auto_base, which
// takes digits until one does not belong to the base. take_int_list steps through its text with
// take_int_item and expands ranges itself.
bool digit_candidate(char c) {
  return (char_class_table[static_cast<UINT8>(c)] & (CHAR_CLASS_DIGIT | CHAR_CLASS_HEX)) != 0;
}

// Valid only for bytes that digit_candidate accepts; 'A' and 'a' both give 0x61 - 0x57 = 10.
unsigned digit_value(char c) {
  UINT8 b = static_cast<UINT8>(c);
  return b <= '9' ? b - 0x30u : (b | 0x20u) - 0x57u;
}

}  // namespace

UINT64 parse_u64_auto_base(const char *text, const char **end, unsigned base) {
  const char *p = text;
  if (base == 0) {
    // "0x" counts as a prefix only before a hexadecimal digit: "0xg" is octal 0 with the end at
    // the x.
    if (p[0] != '0')
      base = 10;
    else if ((p[1] == 'x' || p[1] == 'X') && digit_candidate(p[2])) {
      base = 16;
      p += 2;
    } else {
      base = 8;
    }
  } else if (base == 16 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
    p += 2;
  }
  UINT64 v = 0;
  // The base check ends "09" at the 9, since a leading 0 chose octal.
  while (digit_candidate(*p) && digit_value(*p) < base) {
    v = v * base + digit_value(*p);
    ++p;
  }
  if (end)
    *end = p;
  return v;
}

int parse_long_auto_base(const char *text, const char **end, unsigned base) {
  if (*text == '-')
    return static_cast<int>(0u - static_cast<UINT32>(parse_u64_auto_base(text + 1, end, base)));
  return static_cast<int>(static_cast<UINT32>(parse_u64_auto_base(text, end, base)));
}

int take_int_item(const char **cursor, int *value) {
  const char *p = *cursor;
  if (!p || !*p)
    return INT_ITEM_NONE;
  int v;
  if (*p == '-') {
    ++p;
    v = static_cast<int>(0u - static_cast<UINT32>(parse_u64_auto_base(p, cursor, 0)));
  } else {
    v = static_cast<int>(static_cast<UINT32>(parse_u64_auto_base(p, cursor, 0)));
  }
  if (value)
    *value = v;
  // No digit was taken; *value already holds 0 by now.
  if (*cursor == p)
    return INT_ITEM_NONE;
  if (**cursor == ',') {
    ++*cursor;
    return INT_ITEM_COMMA;
  }
  if (**cursor == '-')
    return INT_ITEM_RANGE;
  return INT_ITEM_LAST;
}

// With nints = 10, "1,3-5" stores 1, then 3 and 4 from the range, then 5 as the last item, so
// ints[0] = 4.
const char *take_int_list(const char *text, int nints, int *ints) {
  const char *cursor = text;
  INT64 i = 1;
  while (i < nints || nints == 0) {
    int *slot = nints ? &ints[i] : &ints[0];
    int r = take_int_item(&cursor, slot);
    if (r == INT_ITEM_NONE)
      break;
    if (r == INT_ITEM_LAST) {
      ++i;
      break;
    }
    if (r == INT_ITEM_COMMA) {
      ++i;
      continue;
    }
    ++cursor;  // past the dash; the range's end number is read again as the next item
    int end = parse_long_auto_base(cursor, nullptr, 0);
    int start = *slot;
    INT64 room = nints ? nints - i : 0;
    INT64 stored = 0;
    for (int v = start; v < end && stored < room; ++v)
      slot[stored++] = v;
    INT64 span = static_cast<INT64>(end) - start;
    // A falling range such as "5-3" ends the list, and its start is not counted.
    if (span < 0)
      break;
    i += span;
  }
  ints[0] = static_cast<int>(i - 1);
  return cursor;
}

// "4K" gives 4 << 10 = 4096. After 0x an E is a digit, not a suffix: "0x1E" is 30.
UINT64 parse_size_with_suffix(const char *text, const char **end) {
  const char *p;
  UINT64 v = parse_u64_auto_base(text, &p, 0);
  unsigned shift = 0;
  switch (*p) {
    case 'K':
    case 'k':
      shift = 10;
      break;
    case 'M':
    case 'm':
      shift = 20;
      break;
    case 'G':
    case 'g':
      shift = 30;
      break;
    case 'T':
    case 't':
      shift = 40;
      break;
    case 'P':
    case 'p':
      shift = 50;
      break;
    case 'E':
    case 'e':
      shift = 60;
      break;
  }
  if (shift) {
    v <<= shift;
    ++p;
  }
  if (end)
    *end = p;
  return v;
}
