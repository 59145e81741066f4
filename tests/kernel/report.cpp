/*
 * Each formatter appends to one line buffer through ch, which holds the length check, so calls can
 * be chained without testing for space. Nothing reaches the host until end() closes the line and
 * passes it on as a zero-terminated string.
 */
#include "tests/kernel/report.h"

namespace {
constexpr uint32_t SYS_WRITE0 = 0x04;
constexpr uint32_t SYS_EXIT_EXTENDED = 0x20;
constexpr uint32_t ADP_STOPPED_APPLICATION_EXIT = 0x20026;
const char kHex[] = "0123456789abcdef";
}  // namespace

TkReport &TkReport::ch(char c) {
  // Characters past kMax are dropped silently, which keeps the last two bytes of buf_ free for the
  // newline and terminator that end() stores without a check.
  if (len_ < kMax)
    buf_[len_++] = c;
  return *this;
}

TkReport &TkReport::str(const char *s) {
  while (*s)
    ch(*s++);
  return *this;
}

TkReport &TkReport::hex32(uint32_t v) {
  str("0x");
  for (int shift = 28; shift >= 0; shift -= 4)
    ch(kHex[(v >> shift) & 15]);
  return *this;
}

TkReport &TkReport::hex64(uint64_t v) {
  str("0x");
  for (int shift = 60; shift >= 0; shift -= 4)
    ch(kHex[(v >> shift) & 15]);
  return *this;
}

TkReport &TkReport::dec(uint32_t v) {
  static const uint32_t kPowers[] = {1000000000u, 100000000u, 10000000u, 1000000u, 100000u,
                                     10000u,      1000u,      100u,      10u,      1u};
  bool started = false;
  for (uint32_t p : kPowers) {
    char d = '0';
    while (v >= p) {  // no division routine needed
      v -= p;
      d++;
    }
    // Leading zeros are skipped, but p == 1 always prints, so 0 gives "0". For 1005 the first six
    // powers print nothing, then started lets both inner zeros through.
    if (d != '0' || started || p == 1) {
      ch(d);
      started = true;
    }
  }
  return *this;
}

TkReport &TkReport::hex_bytes(const uint8_t *p, uint32_t n) {
  for (uint32_t i = 0; i < n; i++)
    ch(kHex[p[i] >> 4]).ch(kHex[p[i] & 15]);
  return *this;
}

TkReport &TkReport::escaped(const uint8_t *p, uint32_t n) {
  for (uint32_t i = 0; i < n; i++) {
    if (p[i] >= 0x20 && p[i] < 0x7f && p[i] != '\\')
      ch(char(p[i]));
    else
      str("\\x").ch(kHex[p[i] >> 4]).ch(kHex[p[i] & 15]);
  }
  return *this;
}

void TkReport::end() {
  buf_[len_++] = '\n';
  buf_[len_] = 0;
  tk_semihost(SYS_WRITE0, buf_);
  len_ = 0;
}

void TkReport::exit(uint32_t status) {
  const uint32_t block[2] = {ADP_STOPPED_APPLICATION_EXIT, status};
  // The loop keeps the noreturn promise even if the host call comes back.
  for (;;)
    tk_semihost(SYS_EXIT_EXTENDED, block);
}
