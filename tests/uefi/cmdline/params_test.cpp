// Parameter splitting, comma lists, white space and the character classes.
#include <gtest/gtest.h>

#include <string>

#include "uefi/cmdline/char_class.h"
#include "uefi/cmdline/cmdline.h"

namespace {

struct Split {
  const char *text;
  const char *name;
  const char *value;  // nullptr: none
  const char *rest;
};

TEST(Params, SplitRows) {
  const Split rows[] = {
      {"name", "name", nullptr, ""},
      {"name rest", "name", nullptr, "rest"},
      {"a=b", "a", "b", ""},
      {"a=b=c d", "a", "b=c", "d"},
      {"a= b", "a", "", "b"},
      {"=x", "=x", nullptr, ""},
      {"=x=y", "=x", "y", ""},
      {"a=\"b c\" d", "a", "b c", "d"},
      {"\"a=b c\" d", "a", "b c", "d"},
      {"\"a b\" c", "a b", nullptr, "c"},
      {"a=\"b\"c d", "a", "b\"c", "d"},
      {"\"a\"=b", "a\"", "b", ""},
      {"\"unclosed text", "unclosed text", nullptr, ""},
      {"a=\"", "a", "", ""},
      {"\"", "", nullptr, ""},
      {"a   \t  b", "a", nullptr, "b"},
      {"a\xc2\xa0"
       "b",
       "a\xc2", nullptr, "b"},
      {"x=\"\xa0\" y", "x", "\xa0", "y"},
  };
  for (const Split &r : rows) {
    std::string buf = r.text;
    buf.push_back(0);
    char *name = nullptr, *value = (char *)1;
    char *rest = split_next_param(&buf[0], &name, &value);
    EXPECT_STREQ(name, r.name) << r.text;
    if (r.value)
      EXPECT_STREQ(value, r.value) << r.text;
    else
      EXPECT_EQ(value, nullptr) << r.text;
    EXPECT_STREQ(rest, r.rest) << r.text;
    EXPECT_GE(rest, &buf[0]);
    EXPECT_LE(rest, &buf[0] + buf.size() - 1);
  }
}

TEST(Params, ListHasItem) {
  struct {
    const char *list, *item;
    int want;
  } rows[] = {
      {"novamap,debug", "novamap", 1},
      {"novamap,debug", "debug", 1},
      {"novamapx", "novamap", 0},
      {"no_disable_early_pci_dma", "disable_early_pci_dma", 0},
      {"x, debug", "debug", 0},
      {"", "debug", 0},
      {"a,,b", "b", 1},
      {"DEBUG", "debug", 0},
      {"debug,", "debug", 1},
  };
  for (auto &r : rows)
    EXPECT_EQ(list_has_item(r.list, r.item), r.want) << r.list << " / " << r.item;
}

TEST(Params, SkipSpaceClass) {
  const char text[] = " \t\n\v\f\r\xa0x";
  EXPECT_EQ(skip_space_class(text), text + 7);
  const char none[] = "";
  EXPECT_EQ(skip_space_class(none), none);
}

TEST(Params, CharClassTableByRange) {
  struct {
    int from, to;
    UINT8 entry;
  } ranges[] = {
      {0x00, 0x08, 0x08}, {0x09, 0x0d, 0x28}, {0x0e, 0x1f, 0x08}, {0x20, 0x20, 0xa0},
      {0x21, 0x2f, 0x10}, {0x30, 0x39, 0x04}, {0x3a, 0x40, 0x10}, {0x41, 0x46, 0x41},
      {0x47, 0x5a, 0x01}, {0x5b, 0x60, 0x10}, {0x61, 0x66, 0x42}, {0x67, 0x7a, 0x02},
      {0x7b, 0x7e, 0x10}, {0x7f, 0x7f, 0x08}, {0x80, 0x9f, 0x00}, {0xa0, 0xa0, 0xa0},
      {0xa1, 0xbf, 0x10}, {0xc0, 0xd6, 0x01}, {0xd7, 0xd7, 0x10}, {0xd8, 0xde, 0x01},
      {0xdf, 0xf6, 0x02}, {0xf7, 0xf7, 0x10}, {0xf8, 0xff, 0x02},
  };
  int covered = 0;
  for (auto &r : ranges)
    for (int b = r.from; b <= r.to; ++b, ++covered)
      EXPECT_EQ(char_class_table[b], r.entry) << std::hex << b;
  EXPECT_EQ(covered, 256);
}

}  // namespace
