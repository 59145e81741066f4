// Stand-ins for the console, command-line and configuration-table services until their own
// code is linked: just enough to run the optional steps against the simulated firmware.
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "uefi/optional_step_deps.h"
#include "uefi/system_table.h"

UINT8 opt_novamap, opt_disable_early_pci_dma, opt_noinitrd;

void console_write_utf8(const char *text) {
  std::u16string out;
  for (const char *p = text; *p; p++) {
    if (*p == '\n')
      out.push_back(u'\r');
    out.push_back(static_cast<unsigned char>(*p));
  }
  if (!out.empty())
    system_table_ptr->ConOut->OutputString(system_table_ptr->ConOut,
                                           const_cast<CHAR16 *>(out.c_str()));
}

// The conversions the optional steps use: %u %3u %c %s %ls %.0hhu.
int log_printf(const char *format, ...) {
  const char *f = format;
  bool prefix = false;
  if (f[0] == '\001' && f[1] >= '0' && f[1] <= '7') {
    if (f[1] >= '7')
      return 0;
    f += 2;
    prefix = true;
  }
  std::string out;
  va_list ap;
  va_start(ap, format);
  for (; *f; f++) {
    if (*f != '%') {
      out.push_back(*f);
      continue;
    }
    f++;
    char buf[32];
    if (!strncmp(f, "ls", 2)) {
      for (const CHAR16 *s = va_arg(ap, const CHAR16 *); *s; s++)
        out.push_back(*s < 0x80 ? (char)*s : '?');
      f += 1;
    } else if (!strncmp(f, ".0hhu", 5)) {
      unsigned v = (unsigned char)va_arg(ap, unsigned);
      if (v)
        out += std::to_string(v);
      f += 4;
    } else if (!strncmp(f, "3u", 2)) {
      snprintf(buf, sizeof buf, "%3u", va_arg(ap, unsigned));
      out += buf;
      f += 1;
    } else if (*f == 'u') {
      out += std::to_string(va_arg(ap, unsigned));
    } else if (*f == 'c') {
      out.push_back((char)va_arg(ap, int));
    } else if (*f == 's') {
      out += va_arg(ap, const char *);
    }
  }
  va_end(ap);
  if (prefix)
    console_write_utf8("EFI stub: ");
  console_write_utf8(out.c_str());
  return (int)out.size();
}

EFI_STATUS wait_key_with_timeout(UINT32 microseconds, EFI_INPUT_KEY *key) {
  EFI_BOOT_SERVICES *bs = system_table_ptr->BootServices;
  if (!system_table_ptr->ConIn)
    return EFI_UNSUPPORTED;
  EFI_EVENT timer;
  EFI_STATUS st = bs->CreateEvent(EVT_TIMER, 0, nullptr, nullptr, &timer);
  if (st != EFI_SUCCESS)
    return st;
  st = bs->SetTimer(timer, TimerRelative, (UINT64)microseconds * 10);
  if (st != EFI_SUCCESS) {
    bs->CloseEvent(timer);
    return st;
  }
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
