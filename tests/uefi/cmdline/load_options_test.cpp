// Load options to command line: termination, quoting, the 1023-byte limit and the cut,
// UTF-16 surrogates, and the pool buffer.
#include <cstring>
#include <string>
#include <vector>

#include "tests/uefi/cmdline/cmdline_fixture.h"

namespace {

std::u16string rep(size_t n, char16_t c) { return std::u16string(n, c); }

const std::string too_long = "EFI stub: ERROR: Command line is too long: truncated to ";

struct Row {
  const char *name;
  std::u16string options;
  int odd_byte;  // -1: none; else one more byte appended to the options
  std::string cmdline;
  int size;             // reported size; -1: cmdline length + 1
  std::string message;  // console output
};

// Sizes include the NUL. In the row cut before the last space, 500 + 1 + 300 + 1 + 300 makes 1102
// bytes, over the limit of 1023; the last space sits at offset 801, so 801 bytes remain and the
// size is 802. A space inside quotes does not qualify, which moves the cut back to the one before
// the quote. With no cut point at all, nothing is kept and the size is 1.
std::vector<Row> rows() {
  std::u16string a1023 = rep(1023, u'a');
  return {
      {"empty", u"", -1, "", 1, ""},
      {"plain", u"quiet efi=debug", -1, "quiet efi=debug", -1, ""},
      {"odd size ignores its last byte", u"ab", 0x41, "ab", -1, ""},
      {"U+0000 ends it", std::u16string(u"ab\0cd", 5), -1, "ab", -1, ""},
      {"U+000A ends it", u"ab\ncd", -1, "ab", -1, ""},
      {"U+000D stays", u"ab\rcd", -1, "ab\rcd", -1, ""},
      {"two and three bytes", u"\u00e9\u20ac", -1, "\xc3\xa9\xe2\x82\xac", -1, ""},
      {"U+00A0 is a character", u"a\u00a0b", -1,
       "a\xc2\xa0"
       "b",
       -1, ""},
      {"surrogate pair", u"\U0001F600", -1, "\xf0\x9f\x98\x80", -1, ""},
      {"lone low surrogate",
       {u'a', 0xdc00, u'b'},
       -1,
       "a\xef\xbf\xbd"
       "b",
       -1,
       ""},
      {"lone high before a unit",
       {u'a', 0xd800, u'b'},
       -1,
       "a\xef\xbf\xbd"
       "b",
       -1,
       ""},
      {"high surrogate as the last unit", {u'a', 0xd800}, -1, "a", 2, ""},
      {"lone high as the last counted character", {u'a', 0xd800, u'\n'}, -1, "a", 5, ""},
      {"exactly 1023 bytes", a1023, -1, std::string(1023, 'a'), 1024, ""},
      {"1023 bytes then a space", a1023 + u" b", -1, std::string(1023, 'a'), 1024,
       too_long + "1023 bytes\r\n"},
      {"1024 bytes in one parameter", rep(1024, u'a'), -1, "", 1, too_long + "0 bytes\r\n"},
      {"cut before the last space", rep(500, u'a') + u" " + rep(300, u'b') + u" " + rep(300, u'c'),
       -1, std::string(500, 'a') + " " + std::string(300, 'b'), 802, too_long + "801 bytes\r\n"},
      {"no cut inside quotes",
       rep(500, u'a') + u" \"" + rep(300, u'b') + u" " + rep(300, u'c') + u"\"", -1,
       std::string(500, 'a'), 501, too_long + "500 bytes\r\n"},
      {"no cut after an unclosed quote", u"x \"" + rep(600, u'b') + u" " + rep(600, u'c'), -1, "x",
       2, too_long + "1 bytes\r\n"},
      {"U+00A0 is no cut point", u"a " + rep(600, u'b') + u"\u00a0" + rep(600, u'c'), -1, "a", 2,
       too_long + "1 bytes\r\n"},
      {"tab and CR are cut points", u"a\t" + rep(600, u'b') + u"\r" + rep(600, u'c'), -1,
       "a\t" + std::string(600, 'b'), 603, too_long + "602 bytes\r\n"},
      {"multi-byte characters count their bytes", rep(340, u'\u20ac') + u" " + rep(2, u'\u20ac'),
       -1,
       [] {
         std::string s;
         // 340 characters of three bytes make 1020. The space and two more characters bring the
         // line to 1027, so the cut falls at the space and the size is 1021.
         for (int i = 0; i < 340; ++i)
           s += "\xe2\x82\xac";
         return s;
       }(),
       1021, too_long + "1020 bytes\r\n"},
  };
}

TEST_F(CmdlineTest, LoadOptionRows) {
  // All rows share one firmware, so each clears the console first and frees its buffer last.
  for (const Row &r : rows()) {
    // Taken as raw bytes with an explicit length, so a U+0000 inside the options is passed on and
    // does not end them early.
    std::string bytes(reinterpret_cast<const char *>(r.options.data()), r.options.size() * 2);
    if (r.odd_byte >= 0)
      bytes += (char)r.odd_byte;
    fw.set_load_options_bytes(bytes.data(), bytes.size());
    fw.console().clear();
    // A value no row expects, so a size that was never written fails the comparison.
    int size = -7;
    char *cmdline = load_options_to_cmdline(&fw.loaded_image(), &size);
    ASSERT_NE(cmdline, nullptr) << r.name;
    // This comparison stops at the first NUL, so the size is checked separately; one row reads "a"
    // yet reports 5.
    EXPECT_EQ(std::string(cmdline), r.cmdline) << r.name;
    EXPECT_EQ(size, r.size < 0 ? (int)r.cmdline.size() + 1 : r.size) << r.name;
    const sim::PoolBlock *b = fw.memory().find_pool(cmdline);
    ASSERT_NE(b, nullptr) << r.name;
    // The buffer must be exactly as large as reported, with no slack.
    EXPECT_EQ(b->size, (size_t)size) << r.name;
    EXPECT_EQ(b->type, (UINT32)EfiLoaderData) << r.name;
    EXPECT_EQ(fw.console().output_utf8(), r.message) << r.name;
    fw.boot_services()->FreePool(cmdline);
  }
}

TEST_F(CmdlineTest, NoLoadOptions) {
  for (UINT32 size : {0u, 1u, 8u}) {
    fw.clear_load_options();
    fw.loaded_image().LoadOptionsSize = size;  // a size without a pointer counts as none
    int n = 0;
    char *cmdline = load_options_to_cmdline(&fw.loaded_image(), &n);
    ASSERT_NE(cmdline, nullptr);
    EXPECT_STREQ(cmdline, "");
    EXPECT_EQ(n, 1);
  }
  // One byte is less than a whole UTF-16 unit, so the result is empty even though the pointer is
  // set.
  fw.set_load_options_bytes("a", 1);
  int n = 0;
  EXPECT_STREQ(load_options_to_cmdline(&fw.loaded_image(), &n), "");
  EXPECT_EQ(n, 1);
}

TEST_F(CmdlineTest, PoolFailureGivesNullAndLeavesTheSize) {
  fw.set_load_options(u"quiet");
  // Makes the first AllocatePool call fail.
  fw.fail_call("AllocatePool", 1, EFI_OUT_OF_RESOURCES);
  int size = 77;
  EXPECT_EQ(load_options_to_cmdline(&fw.loaded_image(), &size), nullptr);
  // 77 is the caller's own value, which must survive the failure.
  EXPECT_EQ(size, 77);
  EXPECT_EQ(fw.memory().pool_count(), 0u);
  EXPECT_TRUE(fw.console().output().empty());
}

TEST_F(CmdlineTest, TruncationMessageIgnoresQuiet) {
  message_threshold = MESSAGE_THRESHOLD_QUIET;
  // 6 + 1100 characters exceed 1023 bytes and the only space is at offset 5, so "quiet" is all
  // that remains. The message must appear even at the quiet threshold.
  fw.set_load_options(u"quiet " + rep(1100, u'x'));
  int size;
  EXPECT_STREQ(load_options_to_cmdline(&fw.loaded_image(), &size), "quiet");
  EXPECT_EQ(fw.console().output_utf8(), too_long + "5 bytes\r\n");
}

}  // namespace
