// lib/'s string routines, against the expected results of the C standard.
#include <gtest/gtest.h>

#include "lib/runtime.h"

namespace {

// Runs each routine over a table of inputs and expected results, with no state shared between
// tests. The C standard fixes only the sign of a comparison result, so those results are reduced
// to -1, 0 or 1 before they are checked. Returned pointers become offsets into the searched
// string, with -1 standing for null.
int sign(int v) { return (v > 0) - (v < 0); }

TEST(RuntimeStrings, Strlen) {
  const struct {
    const char *s;
    size_t len;
  } cases[] = {
      {"", 0}, {"a", 1}, {"hello", 5}, {"with\0hidden", 4}, {"\xff\x80", 2},
  };
  for (const auto &c : cases)
    EXPECT_EQ(vorel_rt_strlen(c.s), c.len) << c.s;
}

// With a limit of 4 the array ends exactly where reading must stop. The SIZE_MAX row would catch
// an end pointer computed as s + max, which wraps.
TEST(RuntimeStrings, StrnlenStopsAtLimitWithoutReadingPastIt) {
  const char unterminated[4] = {'a', 'b', 'c', 'd'};  // no NUL: sanitizers catch over-reads
  const struct {
    const char *s;
    size_t max, len;
  } cases[] = {
      {"", 0, 0},           {"", 5, 0},           {"abc", 0, 0},          {"abc", 2, 2},
      {"abc", 3, 3},        {"abc", 4, 3},        {"abc", 0x7fffffff, 3}, {"abc", SIZE_MAX, 3},
      {unterminated, 4, 4}, {unterminated, 3, 3},
  };
  for (const auto &c : cases)
    EXPECT_EQ(vorel_rt_strnlen(c.s, c.max), c.len) << c.max;
}

// strcmp ignores n, so one row can expect two answers: "abc" and "abd" differ at index 2, which
// gives -1 in full but 0 when n is 2.
TEST(RuntimeStrings, StrcmpAndStrncmp) {
  const struct {
    const char *a, *b;
    size_t n;
    int cmp, ncmp;
  } cases[] = {
      {"", "", 0, 0, 0},
      {"", "", 5, 0, 0},
      {"abc", "abc", 3, 0, 0},
      {"abc", "abc", 10, 0, 0},
      {"abc", "abd", 2, -1, 0},
      {"abc", "abd", 3, -1, -1},
      {"abd", "abc", 3, 1, 1},
      {"ab", "abc", 2, -1, 0},
      {"ab", "abc", 3, -1, -1},
      {"abc", "ab", 3, 1, 1},
      {"abc", "", 1, 1, 1},
      {"a", "b", 0, -1, 0},
      {"\x80", "\x7f", 1, 1, 1},  // compared as unsigned char
      {"\xff", "a", 1, 1, 1},
      {"same\0x", "same\0y", 6, 0, 0},  // nothing is compared after the NUL
  };
  for (const auto &c : cases) {
    EXPECT_EQ(sign(vorel_rt_strcmp(c.a, c.b)), c.cmp) << c.a << " vs " << c.b;
    EXPECT_EQ(sign(vorel_rt_strncmp(c.a, c.b, c.n)), c.ncmp)
        << c.a << " vs " << c.b << " n=" << c.n;
  }
}

TEST(RuntimeStrings, StrchrAndStrrchr) {
  // The offsets run from 0 to 5, with the terminator at 6, which a search for 0 must find.
  const char s[] = "a/b/c\xe9";
  const struct {
    int c;
    long first, last;
  } cases[] = {
      // offsets, -1 for null
      {'a', 0, 0}, {'/', 1, 3},  {'c', 4, 4},       {'x', -1, -1},
      {0, 6, 6},   {0xe9, 5, 5}, {'/' + 256, 1, 3},  // converted to char
  };
  for (const auto &c : cases) {
    const char *f = vorel_rt_strchr(s, c.c), *l = vorel_rt_strrchr(s, c.c);
    EXPECT_EQ(f ? f - s : -1, c.first) << c.c;
    EXPECT_EQ(l ? l - s : -1, c.last) << c.c;
  }
  EXPECT_EQ(vorel_rt_strchr("", 'a'), nullptr);
  // A named array is needed because two "" literals need not share an address.
  const char empty[] = "";
  EXPECT_EQ(vorel_rt_strrchr(empty, 0), empty);
}

TEST(RuntimeStrings, Strstr) {
  // "ababc" matches four characters at offset 0 and then fails, so the search must resume inside
  // that partial match to find it at 2.
  const char h[] = "abababc";
  const struct {
    const char *needle;
    long at;
  } cases[] = {
      {"", 0},        {"a", 0},         {"b", 1}, {"abc", 4}, {"ababc", 2},
      {"abababc", 0}, {"abababcd", -1}, {"c", 6}, {"ca", -1}, {"x", -1},
  };
  for (const auto &c : cases) {
    const char *r = vorel_rt_strstr(h, c.needle);
    EXPECT_EQ(r ? r - h : -1, c.at) << c.needle;
  }
  const char empty[] = "";
  EXPECT_EQ(vorel_rt_strstr(empty, ""), empty);
  EXPECT_EQ(vorel_rt_strstr(empty, "a"), nullptr);
}

}  // namespace
