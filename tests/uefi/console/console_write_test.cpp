// UTF-8 to the console: the conversion rows, line ends and the chunk sizes.
#include <string>
#include <vector>

#include "tests/uefi/console/console_fixture.h"

namespace {

struct Utf8Row {
  const char *name;
  std::string in;
  std::u16string out;
};

TEST_F(ConsoleTest, Utf8RowsBecomeTheseUnits) {
  const std::vector<Utf8Row> rows = {
      {"ascii", "abc", u"abc"},
      {"two bytes", "\xc3\xa9", u"\u00e9"},
      {"three bytes", "\xe2\x82\xac", u"\u20ac"},
      {"four bytes", "\xf0\x9f\x98\x80", {0xd83d, 0xde00}},
      {"highest", "\xf4\x8f\xbf\xbf", {0xdbff, 0xdfff}},
      {"bad continuation", "\xc3\x28", {0xc3, 0x28}},
      {"overlong C0", "\xc0\x80", {0xc0, 0x80}},
      {"overlong C1", "\xc1\xbf", {0xc1, 0xbf}},
      {"overlong E0", "\xe0\x9f\xbf", {0xe0, 0x9f, 0xbf}},
      {"overlong F0", "\xf0\x8f\xbf\xbf", {0xf0, 0x8f, 0xbf, 0xbf}},
      {"surrogate", "\xed\xa0\x80", {0xed, 0xa0, 0x80}},
      {"above U+10FFFF", "\xf4\x90\x80\x80", {0xf4, 0x90, 0x80, 0x80}},
      {"cut at the end", "\xe2\x82", {0xe2, 0x82}},
      {"lone continuation", "\x80", {0x80}},
      {"five-byte lead", "\xf8\x88\x80\x80\x80", {0xf8, 0x88, 0x80, 0x80, 0x80}},
      {"FF", "\xff", {0xff}},
      {"rejected then valid", "\xe2\xc3\xa9", {0xe2, 0xe9}},
      {"line feed", "a\nb", u"a\r\nb"},
      {"CR LF", "a\r\n", u"a\r\r\n"},
      {"control 01",
       "\x01"
       "8x",
       u"\x01"
       u"8x"},
  };
  for (const Utf8Row &r : rows) {
    fw.console().clear();
    console_write_utf8(r.in.c_str());
    EXPECT_EQ(out(), r.out) << r.name;
  }
}

TEST_F(ConsoleTest, ChunkSizes) {
  struct {
    std::string text;
    std::vector<size_t> chunks;
  } rows[] = {
      {std::string(125, 'a'), {125}},
      {std::string(126, 'a'), {126}},
      {std::string(127, 'a'), {126, 1}},
      {std::string(300, 'a'), {126, 126, 48}},
      {std::string(125, 'a') + "\n", {127}},
      {std::string(124, 'a') + "\xf0\x9f\x98\x80" + "b", {126, 1}},
      {std::string(125, 'a') + "\xf0\x9f\x98\x80", {127}},
      {"", {}},
  };
  for (auto &r : rows) {
    fw.console().clear();
    console_write_utf8(r.text.c_str());
    std::vector<size_t> got;
    for (const std::u16string &c : fw.console().chunks())
      got.push_back(c.size());
    EXPECT_EQ(got, r.chunks) << r.text.size();
  }
  EXPECT_EQ(fw.call_count("ConOut.OutputString"), 11u);
}

TEST_F(ConsoleTest, FailingOrMissingConOutIsSilent) {
  fw.fail_call("ConOut.OutputString", 1, EFI_DEVICE_ERROR);
  console_write_utf8("lost\n");
  console_write_utf8("kept");
  EXPECT_EQ(fw.console().chunks().back(), u"kept");
  EXPECT_EQ(console_write_utf16(u"x"), EFI_SUCCESS);

  fw.system_table()->ConOut = nullptr;
  fw.console().clear();
  console_write_utf8("nobody hears this\n");
  EXPECT_EQ(console_write_utf16(u"x"), EFI_UNSUPPORTED);
  EXPECT_TRUE(out().empty());
}

}  // namespace
