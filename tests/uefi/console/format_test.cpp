// The formatted-output engine, row by row: format and arguments, the exact bytes, the
// result. Every row is also run at every buffer size to check the storing rules.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "uefi/console/format.h"

namespace {

struct Row {
  const char *call;
  std::string expected;
  int result;
  std::function<int(char *, uint32_t)> run;
};

#define ROW(expected, result, ...)                                           \
  Row {                                                                      \
#__VA_ARGS__, std::string(expected, sizeof(expected) - 1), result,       \
        [](char *b, uint32_t n) { return stub_snprintf(b, n, __VA_ARGS__); } \
  }

const char16_t mixed16[] = {u'a', 0x00e9, 0x20ac, 0xd83d, 0xde00, u'z', 0};
const char16_t pair16[] = {0xd83d, 0xde00, 0};
const char16_t euro16[] = {0x20ac, 0};
const char16_t high_a16[] = {0xd800, u'A', 0};
const char16_t low16[] = {0xdc00, 0};
const char16_t e_acute16[] = {0x00e9, 0};
const char16_t abeuro16[] = {u'a', u'b', 0x20ac, 0};
const char cafe[] = "caf\xc3\xa9";

std::vector<Row> rows() {
  return {
      // Flags and fields.
      ROW("-0042", 5, "%05d", -42),
      ROW("42   ", 5, "%-05d", 42),
      ROW("  007", 5, "%05.3d", 7),
      ROW("+5", 2, "%+ d", 5),
      ROW(" 5", 2, "% d", 5),
      ROW("5", 1, "%+u", 5),
      ROW("5", 1, "% x", 5),
      ROW("+0005", 5, "%+05d", 5),
      ROW("-5", 2, "%+d", -5),
      ROW("ab%cd", 5, "ab%%cd"),
      ROW("x--5-y", 6, "x-%---2d-y", -5),
      // "*" width and precision.
      ROW("42    ", 6, "%*d", -6, 42),
      ROW("    42", 6, "%*d", 6, 42),
      ROW("00000042", 8, "%08.*d", -1, 42),
      ROW("42", 2, "%.*d", -4, 42),
      ROW("  0042", 6, "%*.*d", 6, 4, 42),
      // Zero and the alternate forms.
      ROW("     ", 5, "%5.0d", 0),
      ROW("", 0, "%.0d", 0),
      ROW("0", 1, "%d", 0),
      ROW("0x0", 3, "%#x", 0),
      ROW("", 0, "%#.0x", 0),
      ROW("0", 1, "%#o", 0),
      ROW("0", 1, "%#.0o", 0),
      ROW("010", 3, "%#o", 8),
      ROW("0x0000ff", 8, "%#08x", 255),
      ROW("    0xff", 8, "%#8x", 255),
      ROW("0XFF", 4, "%#X", 255),
      ROW("ff FF", 5, "%x %X", 255, 255),
      ROW("12", 2, "%#u", 12),
      // "p".
      ROW("00000abc", 8, "%p", (void *)0xabc),
      ROW("0x00000abc", 10, "%#p", (void *)0xabc),
      ROW("abc", 3, "%.2p", (void *)0xabc),
      ROW("0000000abc", 10, "%010p", (void *)0xabc),
      ROW("00000abc", 8, "%+ p", (void *)0xabc),
      ROW("00000abc", 8, "%llp", (void *)0xabc),
      // 64-bit values and the argument layout: an "ll" after one word skips a word.
      ROW("-9223372036854775808", 20, "%lld", LLONG_MIN),
      ROW("9223372036854775807", 19, "%lli", LLONG_MAX),
      ROW("18446744073709551615", 20, "%llu", ULLONG_MAX),
      ROW("1777777777777777777777", 22, "%llo", ULLONG_MAX),
      ROW("ffffffffffffffff", 16, "%llx", ULLONG_MAX),
      ROW("10000000000000000", 17, "%llu", 10000000000000000ull),
      ROW("281474976710656", 15, "%llu", 1ull << 48),
      ROW("4294967296", 10, "%llu", 1ull << 32),
      ROW("65536", 5, "%llu", 1ull << 16),
      ROW("1 2 3", 5, "%d %lld %d", 1, 2ll, 3),
      ROW("1 2 3 4", 7, "%d %lld %d %d", 1, 2ll, 3, 4),
      ROW("-1 4294967295", 13, "%d %u", -1, -1),
      ROW("-1 4294967295", 13, "%ld %lu", -1, -1),
      ROW("-2147483648", 11, "%d", INT_MIN),
      ROW("1000000000 999999999", 20, "%u %u", 1000000000u, 999999999u),
      // Short lengths.
      ROW("-32768", 6, "%hd", 0x8000),
      ROW("255", 3, "%hhu", 0x1ff),
      ROW("-128", 4, "%hhd", 0x80),
      ROW("65535", 5, "%hu", -1),
      ROW("", 0, "%.0hhu", 0),
      ROW("7", 1, "%.0hhu", 7),
      // Characters.
      ROW("a\0b", 3, "a%cb", 0),
      ROW("", 0, "%lc", 0),
      ROW("    x", 5, "%05c", 'x'),
      ROW("x    ", 5, "%-5c", 'x'),
      ROW("x", 1, "%.0c", 'x'),
      ROW("A", 1, "%c", 0x141),
      ROW("\xef\xbf\xbd", 3, "%lc", 0xd800),
      ROW("\xe2\x82\xac", 3, "%lc", 0x120ac),
      ROW("  \xc3\xa9", 4, "%4lc", 0xe9),
      // NULL strings.
      ROW("(null)", 6, "%s", (char *)nullptr),
      ROW("", 0, "%.5s", (char *)nullptr),
      ROW("(null)", 6, "%.6s", (char *)nullptr),
      ROW("    (null)", 10, "%10s", (char *)nullptr),
      ROW("(null)", 6, "%ls", (char16_t *)nullptr),
      ROW("", 0, "%.3ls", (char16_t *)nullptr),
      // Narrow strings are bytes.
      ROW("caf\xc3", 4, "%.4s", cafe),
      ROW("caf\xc3\xa9", 5, "%lls", cafe),
      ROW("caf\xc3\xa9", 5, "%hs", cafe),
      ROW("", 0, "%hls", cafe),
      ROW("  ab", 4, "%4s", "ab"),
      ROW("ab  |", 5, "%-4s|", "ab"),
      ROW("  ab", 4, "%04s", "ab"),
      ROW("a", 1, "%.1s", "ab"),
      // UTF-16 strings.
      ROW("a\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80z", 11, "%ls", mixed16),
      ROW("", 0, "%.3ls", pair16),
      ROW("\xf0\x9f\x98\x80", 4, "%.4ls", pair16),
      ROW("", 0, "%.2ls", euro16),
      ROW("\xef\xbf\xbd"
          "A",
          4, "%ls", high_a16),
      ROW("", 0, "%.3ls", high_a16),
      ROW("\xef\xbf\xbd"
          "A",
          4, "%.4ls", high_a16),
      ROW("\xef\xbf\xbd", 3, "%ls", low16),
      ROW("      \xc3\xa9", 8, "%8ls", e_acute16),
      ROW("\xc3\xa9   |", 6, "%-5ls|", e_acute16),
      ROW("a\xc3\xa9", 3, "%.*ls", 4, mixed16),
      ROW("ab\xe2\x82\xac", 5, "%ls", abeuro16),
      // Conversions outside the table end the output.
      ROW("ab", 2, "ab%qcd"),
      ROW("", 0, "%zu", 5),
      ROW("", 0, "%5%"),
      ROW("", 0, "%-%"),
      ROW("ab", 2, "ab%"),
      ROW("x", 1, "x%5"),
      ROW("1", 1, "%d%n", 1, nullptr),
      ROW("", 0, "%f", 1.0),
      ROW("", 0, "%Lf", 1.0),
      ROW("", 0, "%jd", 1),
  };
}

TEST(Format, RowsGiveExactBytesAndResult) {
  for (const Row &r : rows()) {
    char buf[80];
    memset(buf, 0x7e, sizeof buf);
    int n = r.run(buf, sizeof buf);
    EXPECT_EQ(n, r.result) << r.call;
    ASSERT_LT((size_t)r.expected.size(), sizeof buf);
    EXPECT_EQ(std::string(buf, r.expected.size()), r.expected) << r.call;
    EXPECT_EQ(buf[r.expected.size()], 0) << r.call;
  }
}

// At every size: nothing at or beyond buffer + size, the same result, a NUL at
// min(result, size - 1), and before it the full output's bytes, or where a multi-byte
// character did not fit a NUL and bytes left as they were.
TEST(Format, EverySizeKeepsTheStoringRules) {
  for (const Row &r : rows()) {
    for (uint32_t size = 0; size <= r.expected.size() + 1; ++size) {
      char buf[96];
      memset(buf, 0x7e, sizeof buf);
      int n = r.run(buf + 8, size);
      EXPECT_EQ(n, r.result) << r.call << " size " << size;
      for (int i = 0; i < 8; ++i)
        ASSERT_EQ(buf[i], 0x7e) << r.call;
      for (uint32_t i = 8 + size; i < sizeof buf; ++i)
        ASSERT_EQ(buf[i], 0x7e) << r.call << " size " << size << " wrote past the end";
      if (size == 0)
        continue;
      uint32_t end = (uint32_t)n < size - 1 ? (uint32_t)n : size - 1;
      EXPECT_EQ(buf[8 + end], 0) << r.call << " size " << size;
      for (uint32_t i = 0; i < end; ++i)
        EXPECT_TRUE(buf[8 + i] == r.expected[i] || buf[8 + i] == 0 || buf[8 + i] == 0x7e)
            << r.call << " size " << size << " byte " << i;
    }
  }
}

TEST(Format, MultiByteCharactersAreStoredWholeOrNotAtAll) {
  char buf[8];
  memset(buf, 0x7e, sizeof buf);
  EXPECT_EQ(stub_snprintf(buf, 5, "%ls", abeuro16), 5);
  EXPECT_EQ(std::string(buf, 5), std::string("ab\0\x7e\0", 5));
  memset(buf, 0x7e, sizeof buf);
  EXPECT_EQ(stub_snprintf(buf, 6, "%ls", abeuro16), 5);
  EXPECT_EQ(std::string(buf, 6), std::string("ab\xe2\x82\xac\0", 6));
  memset(buf, 0x7e, sizeof buf);
  EXPECT_EQ(stub_snprintf(buf, 4, "abcdef"), 6);
  EXPECT_EQ(std::string(buf, 5), std::string("abc\0\x7e", 5));
  memset(buf, 0x7e, sizeof buf);
  EXPECT_EQ(stub_snprintf(buf, 1, "abcdef"), 6);
  EXPECT_EQ(buf[0], 0);
  EXPECT_EQ(buf[1], 0x7e);
  EXPECT_EQ(stub_snprintf(nullptr, 0, "abcdef%d", 12), 8);
}

TEST(Format, DecimalGroupsAreExact) {
  // Every group boundary and the carries between the limbs.
  const uint64_t values[] = {1,
                             9,
                             10,
                             9999,
                             10000,
                             65535,
                             65536,
                             99999999,
                             100000000,
                             4294967295u,
                             4294967296ull,
                             999999999999ull,
                             1000000000000ull,
                             0x0000ffffffffffffull,
                             0xffff000000000000ull,
                             0xffffffff0000ffffull,
                             9999999999999999999ull,
                             10000000000000000000ull};
  for (uint64_t v : values) {
    char buf[32];
    stub_snprintf(buf, sizeof buf, "%llu", (unsigned long long)v);
    EXPECT_EQ(std::string(buf), std::to_string(v));
  }
  for (uint32_t n : {0u, 1u, 9u, 10u, 99u, 100u, 999u, 1000u, 1234u, 9999u}) {
    char d[5] = {};
    emit_four_digits(d + 4, n);
    char want[8];
    snprintf(want, sizeof want, "%04u", n);
    EXPECT_EQ(std::string(d, 4), want);
  }
  // The quotient by 10000 is exact up to the largest group sum.
  for (uint32_t a : {0u, 9999u, 10000u, 123456789u, 1125520955u, 1128869998u}) {
    char d[5] = {};
    EXPECT_EQ(emit_low_four_digits(d + 4, a), a / 10000) << a;
    char want[8];
    snprintf(want, sizeof want, "%04u", a % 10000);
    EXPECT_EQ(std::string(d, 4), want);
  }
}

int read_field(const char *text, const char **end, ...) {
  format_args args;
  va_list ap;
  va_start(ap, end);
  va_copy(args.ap, ap);
  *end = text;
  int v = read_field_int(end, &args);
  va_end(args.ap);
  va_end(ap);
  return v;
}

TEST(Format, ReadFieldInt) {
  const char *end;
  EXPECT_EQ(read_field("123x", &end), 123);
  EXPECT_STREQ(end, "x");
  EXPECT_EQ(read_field("*x", &end, -7), -7);
  EXPECT_STREQ(end, "x");
  EXPECT_EQ(read_field("x", &end), 0);
  EXPECT_STREQ(end, "x");
}

}  // namespace
