// The stub's formatted-output engine: printf-like formatting into a byte buffer with the
// conversions d i u o x X p c s (and "%ls"/"%lc" for UTF-16 text written as UTF-8), with
// no division anywhere.
//
// In the image the routines carry their own names (vsnprintf, snprintf). Test builds keep
// the C library's printf family, so there the engine's names get the prefix "stub_"; call
// them as STUB_FMT(snprintf)(...) from code that is built both ways.
#pragma once

#include <stdarg.h>
#include <stdint.h>

#if defined(VOREL_IMAGE)
#define STUB_FMT(name) name
#else
#define STUB_FMT(name) stub_##name
#endif

// Writes at most `size` bytes (the output and a NUL at min(length, size - 1); nothing when
// size is 0) and returns the length the whole output needs.
int STUB_FMT(vsnprintf)(char *buffer, uint32_t size, const char *format, va_list args);
int STUB_FMT(snprintf)(char *buffer, uint32_t size, const char *format, ...);

// The argument list as one object, so that helpers can take it by pointer on every ABI.
struct format_args {
  va_list ap;
};

// One width or precision at *format: decimal digits, or "*" taking the next int argument;
// anything else gives 0 and leaves the cursor.
int read_field_int(const char **format, format_args *args);
// n < 10000 as exactly four digits in the four bytes before end.
void emit_four_digits(char *end, uint32_t n);
// n mod 10000 as four digits before end; returns n div 10000 (n < 1,128,869,999).
uint32_t emit_low_four_digits(char *end, uint32_t n);
