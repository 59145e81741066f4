// Number and list parsing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "uefi/cmdline/numbers.h"

namespace {

TEST(Numbers, ParseU64) {
  struct {
    const char *text;
    unsigned base;
    UINT64 want;
    int consumed;
  } rows[] = {
      {"0x1f", 0, 31, 4},
      {"0X1F", 0, 31, 4},
      {"0xg", 0, 0, 1},
      {"0x", 0, 0, 1},
      {"08", 0, 0, 1},
      {"017", 0, 15, 3},
      {"17", 0, 17, 2},
      {"0", 0, 0, 1},
      {"0x", 16, 0, 2},
      {"0xzz", 16, 0, 2},
      {"ff", 16, 255, 2},
      {"0x10", 10, 0, 1},
      {"12a", 10, 12, 2},
      {" 1", 0, 0, 0},
      {"+1", 0, 0, 0},
      {"-1", 0, 0, 0},
      {"\xb9", 10, 0, 0},
      {"18446744073709551616", 0, 0, 20},
      {"18446744073709551615", 0, ~0ull, 20},
      {"0xffffffffffffffff", 0, ~0ull, 18},
      {"1000", 1, 0, 0},
      {"0000", 1, 0, 4},
      {"zz", 36, 0, 0},
      {"fg", 36, 15, 1},
      {"777", 8, 511, 3},
      {"789", 8, 7, 1},
  };
  for (auto &r : rows) {
    const char *end = nullptr;
    EXPECT_EQ(parse_u64_auto_base(r.text, &end, r.base), r.want) << r.text << " base " << r.base;
    EXPECT_EQ(end - r.text, r.consumed) << r.text << " base " << r.base;
    EXPECT_EQ(parse_u64_auto_base(r.text, nullptr, r.base), r.want);
  }
}

TEST(Numbers, ParseLong) {
  struct {
    const char *text;
    int want;
    int consumed;
  } rows[] = {
      {"-", 0, 1},       {"4294967295", -1, 10}, {"-2147483648", INT32_MIN, 11},
      {"-0x10", -16, 5}, {"4294967297", 1, 10},  {"--1", 0, 1},
  };
  for (auto &r : rows) {
    const char *end;
    EXPECT_EQ(parse_long_auto_base(r.text, &end, 0), r.want) << r.text;
    EXPECT_EQ(end - r.text, r.consumed) << r.text;
  }
}

TEST(Numbers, TakeIntItem) {
  struct {
    const char *text;
    int result, value, cursor;
  } rows[] = {
      {"", INT_ITEM_NONE, 99, 0},       {"-x", INT_ITEM_NONE, 0, 1},
      {"x", INT_ITEM_NONE, 0, 0},       {"5", INT_ITEM_LAST, 5, 1},
      {"5x", INT_ITEM_LAST, 5, 1},      {"5,6", INT_ITEM_COMMA, 5, 2},
      {"5-6", INT_ITEM_RANGE, 5, 1},    {"-5,", INT_ITEM_COMMA, -5, 3},
      {"0x10-", INT_ITEM_RANGE, 16, 4},
  };
  for (auto &r : rows) {
    const char *cursor = r.text;
    int v = 99;
    EXPECT_EQ(take_int_item(&cursor, &v), r.result) << r.text;
    EXPECT_EQ(v, r.value) << r.text;
    EXPECT_EQ(cursor - r.text, r.cursor) << r.text;
    cursor = r.text;
    EXPECT_EQ(take_int_item(&cursor, nullptr), r.result) << r.text;
  }
  const char *null_cursor = nullptr;
  EXPECT_EQ(take_int_item(&null_cursor, nullptr), INT_ITEM_NONE);
}

TEST(Numbers, TakeIntList) {
  struct {
    const char *text;
    int nints;
    std::vector<int> want;  // ints[0] and then the values stored
    int rest;
  } rows[] = {
      {"1,3,5", 10, {3, 1, 3, 5}, 5},
      {"1-4,9", 10, {5, 1, 2, 3, 4, 9}, 5},
      {"5-5", 10, {1, 5}, 3},
      {"7-3", 10, {0}, 2},
      {"1,7-3", 10, {1, 1}, 4},
      {"1,2,3,4", 4, {3, 1, 2, 3}, 6},
      {"1-10", 4, {9, 1, 2, 3}, 2},
      {"-3--1", 10, {3, -3, -2, -1}, 5},
      {"", 10, {0}, 0},
      {"x", 10, {0}, 0},
      {"4,", 10, {1, 4}, 2},
  };
  for (auto &r : rows) {
    std::vector<int> ints(12, 0x5a5a);
    const char *rest = take_int_list(r.text, r.nints, ints.data());
    EXPECT_EQ(rest - r.text, r.rest) << r.text;
    for (size_t i = 0; i < r.want.size(); ++i)
      EXPECT_EQ(ints[i], r.want[i]) << r.text << " ints[" << i << "]";
    for (size_t i = r.nints; i < ints.size(); ++i)
      EXPECT_EQ(ints[i], 0x5a5a) << r.text << ": wrote past nints";
  }
  int count = 0x5a5a;
  take_int_list("1-4,9", 0, &count);
  EXPECT_EQ(count, 5);
  count = 0x5a5a;
  take_int_list("1,2", -3, &count);
  EXPECT_EQ(count, 0);
}

TEST(Numbers, SizeWithSuffix) {
  struct {
    const char *text;
    UINT64 want;
    int consumed;
  } rows[] = {
      {"4K", 4ull << 10, 2},   {"2m", 2ull << 20, 2}, {"3G", 3ull << 30, 2},
      {"1t", 1ull << 40, 2},   {"1P", 1ull << 50, 2}, {"1E", 1ull << 60, 2},
      {"16E", 0, 3},           {"K", 0, 1},           {"0x1E", 30, 4},
      {"0x1P", 1ull << 50, 4}, {"12", 12, 2},         {"12x", 12, 2},
      {"010k", 8ull << 10, 4},
  };
  for (auto &r : rows) {
    const char *end;
    EXPECT_EQ(parse_size_with_suffix(r.text, &end), r.want) << r.text;
    EXPECT_EQ(end - r.text, r.consumed) << r.text;
  }
}

}  // namespace
