// Stand-ins for the console and command-line services that the optional steps use, until
// their own code is linked.
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "uefi/optional_step_deps.h"
#include "uefi/system_table.h"

// Each byte becomes one UTF-16 unit and "\n" becomes CR LF, so "a\nb" is sent as four units. Empty
// text makes no firmware call.
void console_write_utf8(const char *text) {
  std::u16string out;
  for (const char *p = text; *p; p++) {
    if (*p == '\n')
      out.push_back(u'\r');
    // Without the unsigned cast a byte such as 0xE9 could sign-extend to 0xFFE9.
    out.push_back(static_cast<unsigned char>(*p));
  }
  if (!out.empty())
    system_table_ptr->ConOut->OutputString(system_table_ptr->ConOut,
                                           const_cast<CHAR16 *>(out.c_str()));
}

EFI_STATUS wait_key_with_timeout(UINT32 microseconds, EFI_INPUT_KEY *key) {
  EFI_BOOT_SERVICES *bs = system_table_ptr->BootServices;
  if (!system_table_ptr->ConIn)
    return EFI_UNSUPPORTED;
  EFI_EVENT timer;
  EFI_STATUS st = bs->CreateEvent(EVT_TIMER, 0, nullptr, nullptr, &timer);
  if (st != EFI_SUCCESS)
    return st;
  // SetTimer counts in 100 ns units, ten to a microsecond. Widening first keeps waits above about
  // 429 seconds from overflowing 32 bits.
  st = bs->SetTimer(timer, TimerRelative, (UINT64)microseconds * 10);
  if (st != EFI_SUCCESS) {
    bs->CloseEvent(timer);
    return st;
  }
  // The order matters: index 0 below means a key, index 1 the timer.
  EFI_EVENT events[2] = {system_table_ptr->ConIn->WaitForKey, timer};
  UINTN index;
  st = bs->WaitForEvent(2, events, &index);
  if (st == EFI_SUCCESS)
    st = index == 0 ? system_table_ptr->ConIn->ReadKeyStroke(system_table_ptr->ConIn, key)
                    : EFI_TIMEOUT;
  bs->CloseEvent(timer);
  return st;
}

static bool digit_candidate(unsigned char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// With base 0 the prefix decides: "0x1f" gives 31, "012" gives 10, and "0xg" is octal 0 with *end
// at the "x". Values beyond 64 bits wrap.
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
    // Setting bit 0x20 folds case: 'A' becomes 0x61, and 0x61 - 0x57 is 10.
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
