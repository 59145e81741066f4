// The two command-line services that the optional steps use, for the boot-sequence tests
// whose command line is still stood in for (tests/uefi-main/pending_services.cpp).
#include "uefi/cmdline/cmdline.h"
#include "uefi/cmdline/numbers.h"

static bool digit_candidate(unsigned char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

UINT64 parse_u64_auto_base(const char *s, const char **end, unsigned base) {
  const char *p = s;
  if (base == 0) {
    if (s[0] != '0')
      base = 10;
    else if ((s[1] == 'x' || s[1] == 'X') && digit_candidate(s[2]))
      base = 16, p = s + 2;
    else
      base = 8;
  } else if (base == 16 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    p = s + 2;
  }
  UINT64 v = 0;
  while (digit_candidate(*p)) {
    unsigned d = *p <= '9' ? *p - '0' : (*p | 0x20) - 0x57;
    if (d >= base)
      break;
    v = v * base + d;
    p++;
  }
  if (end)
    *end = p;
  return v;
}

void adjust_load_options_hook(void **, UINT32 *) {}
