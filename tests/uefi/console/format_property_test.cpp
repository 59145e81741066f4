// The engine against the C library's snprintf on random formats from the conversions both
// define alike: d i u o x X c s with flags, width, precision (digits or "*") and lengths.
// Left out, because the engine is defined to differ or C leaves it undefined: "#" with 0
// for x and X (the engine writes 0x0), "#" with d i u c s, "0" with c and s, precision
// with c, NULL strings, "%lc", "%ls" and "p".
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>

#include "uefi/console/format.h"

namespace {

struct Case {
  std::string format;
  int stars;  // 0, 1 or 2 leading int arguments for "*"
  int star[2];
};

template <typename E, typename C>
void compare(const Case &c, uint32_t size, E engine_value, C c_value, int *failures) {
  char mine[160], theirs[160];
  memset(mine, 0x7e, sizeof mine);
  memset(theirs, 0x7e, sizeof theirs);
  int a, b;
  const char *f = c.format.c_str();
  if (c.stars == 0) {
    a = stub_snprintf(mine, size, f, engine_value);
    b = snprintf(theirs, size, f, c_value);
  } else if (c.stars == 1) {
    a = stub_snprintf(mine, size, f, c.star[0], engine_value);
    b = snprintf(theirs, size, f, c.star[0], c_value);
  } else {
    a = stub_snprintf(mine, size, f, c.star[0], c.star[1], engine_value);
    b = snprintf(theirs, size, f, c.star[0], c.star[1], c_value);
  }
  if (a != b || memcmp(mine, theirs, sizeof mine) != 0) {
    if (++*failures <= 10)
      ADD_FAILURE() << "format \"" << c.format << "\" size " << size << ": engine " << a << " \""
                    << std::string(mine, a > 0 && a < 150 ? a : 0) << "\", C " << b << " \""
                    << std::string(theirs, b > 0 && b < 150 ? b : 0) << "\"";
  }
}

TEST(FormatProperty, AgreesWithTheCLibrary) {
  std::mt19937 rng(20270101);
  auto pick = [&](int n) { return (int)(rng() % (unsigned)n); };
  const char *convs = "diuoxXcs";
  const char *lengths[] = {"", "", "h", "hh", "l", "ll"};
  const char *words[] = {"", "ab", "x=", " [", "caf\xc3\xa9 "};
  const char *strings[] = {"", "a", "hello", "0123456789abcdef", "caf\xc3\xa9"};
  int failures = 0;
  for (int iter = 0; iter < 20000; ++iter) {
    char conv = convs[pick(8)];
    bool integer = conv != 'c' && conv != 's';
    Case c;
    c.stars = 0;
    c.format = words[pick(5)];
    c.format += '%';
    int nflags = pick(4);
    for (int i = 0; i < nflags; ++i) {
      char fl = "-+ #0"[pick(5)];
      if (fl == '#' && conv != 'o' && conv != 'x' && conv != 'X')
        continue;
      if (fl == '0' && !integer)
        continue;
      c.format += fl;
    }
    bool alt = c.format.find('#') != std::string::npos;
    switch (pick(3)) {
      case 1:
        c.format += std::to_string(1 + pick(25));
        break;
      case 2:
        c.format += '*';
        c.star[c.stars++] = pick(51) - 25;
        break;
    }
    if (conv != 'c') {
      switch (pick(4)) {
        case 1:
          c.format += '.';
          break;
        case 2:
          c.format += '.' + std::to_string(pick(25));
          break;
        case 3:
          c.format += ".*";
          c.star[c.stars++] = pick(31) - 5;
          break;
      }
    }
    const char *len = integer ? lengths[pick(6)] : "";
    c.format += len;
    c.format += conv;
    c.format += words[pick(5)];
    uint32_t size = pick(4) == 0 ? (uint32_t)pick(12) : 150;

    uint64_t bits = ((uint64_t)rng() << 32) | rng();
    switch (pick(4)) {  // small values and edges as often as wide ones
      case 0:
        bits = pick(3);
        break;
      case 1:
        bits = (uint64_t)(int64_t)(pick(2001) - 1000);
        break;
      case 2:
        bits = pick(2) ? 0x8000000000000000ull : 0x7fffffffull + pick(3);
        break;
    }
    bool zero_alt_hex = alt && (conv == 'x' || conv == 'X');
    if (conv == 'c') {
      int v = 1 + pick(126);
      compare(c, size, v, v, &failures);
    } else if (conv == 's') {
      const char *s = strings[pick(5)];
      compare(c, size, s, s, &failures);
    } else if (!strcmp(len, "ll")) {
      if (zero_alt_hex && bits == 0)
        bits = 1;
      compare(c, size, (long long)bits, (long long)bits, &failures);
    } else {
      uint32_t w = (uint32_t)bits;
      if (zero_alt_hex && (!strcmp(len, "h")    ? (uint16_t)w == 0
                           : !strcmp(len, "hh") ? (uint8_t)w == 0
                                                : w == 0))
        w = 1;
      if (!strcmp(len, "l")) {
        // "l" is 32 bits in the engine; hand C the same value as a long.
        if (conv == 'd' || conv == 'i')
          compare(c, size, (int)w, (long)(int32_t)w, &failures);
        else
          compare(c, size, (unsigned)w, (unsigned long)w, &failures);
      } else {
        compare(c, size, (int)w, (int)w, &failures);
      }
    }
  }
  EXPECT_EQ(failures, 0);
}

}  // namespace
