// Report lines of the test kernel: "key=value\n", written through semihosting SYS_WRITE0.
#pragma once
#include <stdint.h>

extern "C" uint32_t tk_semihost(uint32_t op, const void *arg);

class TkReport {
public:
  TkReport &str(const char *s);
  TkReport &ch(char c);
  TkReport &hex32(uint32_t v);
  TkReport &hex64(uint64_t v);
  TkReport &dec(uint32_t v);
  TkReport &hex_bytes(const uint8_t *p, uint32_t n);
  // Text with bytes outside printable ASCII (and the backslash) as \xNN.
  TkReport &escaped(const uint8_t *p, uint32_t n);
  // Writes the line built so far with a newline and starts a new one.
  void end();

  // One-call forms for the common lines.
  void line(const char *key, const char *value) { str(key).ch('=').str(value).end(); }
  void line_hex32(const char *key, uint32_t v) { str(key).ch('=').hex32(v).end(); }
  void line_dec(const char *key, uint32_t v) { str(key).ch('=').dec(v).end(); }

  [[noreturn]] static void exit(uint32_t status);

private:
  static constexpr uint32_t kMax = 1100;  // longer lines are cut; a 1023-byte bootargs fits
  char buf_[kMax + 2];
  uint32_t len_ = 0;
};
