// The levelled log: filtering by threshold, markers, prefix and truncation.
#include <string>

#include "tests/uefi/console/console_fixture.h"

namespace {

// Runs log_printf under different thresholds and compares both the console text and the returned
// count. A level marker is the byte 1 followed by a digit, and the text after it is shown behind
// the "EFI stub: " prefix. The tests share the global message_threshold, and clear the console
// between messages so that each comparison sees one message.
std::string marker(int level) { return std::string("\001") + char('0' + level); }

TEST_F(ConsoleTest, LevelsAgainstThresholds) {
  struct {
    int threshold;
    // A level is shown when it is below the threshold: with 4, levels 0 to 3 appear and 4 to 7 do
    // not. Unmarked and "c" text acts like a level below 0, so 0 still shows it and -1 hides it.
    const char *shown;  // levels 0..7, then unmarked, then "c"-marked
  } rows[] = {
      {7, "1111111011"}, {4, "1111000011"},  {10, "1111111111"},
      {0, "0000000011"}, {-1, "0000000000"},
  };
  for (auto &r : rows) {
    message_threshold = r.threshold;
    for (int i = 0; i < 10; ++i) {
      fw.console().clear();
      std::string text = i < 8 ? marker(i) + "m\n" : i == 8 ? "m\n" : "\001cm\n";
      int n = log_printf(text.c_str());
      bool shown = r.shown[i] == '1';
      std::u16string want = !shown ? u"" : i < 8 ? u"EFI stub: m\r\n" : u"m\r\n";
      EXPECT_EQ(out(), want) << "threshold " << r.threshold << " row " << i;
      // The count covers the formatted text "m\n" alone, without the prefix or the added CR.
      EXPECT_EQ(n, shown ? 2 : 0) << "threshold " << r.threshold << " row " << i;
    }
  }
}

TEST_F(ConsoleTest, MarkersThatAreNoLevel) {
  struct {
    std::string text;
    std::u16string out;
  } rows[] = {
      {"\001"
       "8x",
       u"\x01"
       u"8x"},
      {"\001"
       "9x",
       u"\x01"
       u"9x"},
      {"\001"
       "ax",
       u"\x01"
       u"ax"},
      {"\001", u"\x01"},
  };
  message_threshold = 0;  // only unlevelled text passes
  for (auto &r : rows) {
    fw.console().clear();
    log_printf(r.text.c_str());
    EXPECT_EQ(out(), r.out);
  }
}

TEST_F(ConsoleTest, PrefixIsItsOwnWriteAndFormatsApply) {
  EXPECT_EQ(log_printf("\001"
                       "3ERROR: %s %d\n",
                       "bad", 7),
            13);
  ASSERT_EQ(fw.console().chunks().size(), 2u);
  EXPECT_EQ(fw.console().chunks()[0], u"EFI stub: ");
  EXPECT_EQ(fw.console().chunks()[1], u"ERROR: bad 7\r\n");
  fw.console().clear();
  EXPECT_EQ(log_printf("\001"
                       "6"),
            0);  // empty text: the prefix alone
  EXPECT_EQ(out(), u"EFI stub: ");
  fw.console().clear();
  EXPECT_EQ(log_printf("a%cb", 0), 3);  // shown up to the NUL, counted whole
  EXPECT_EQ(out(), u"a");
}

TEST_F(ConsoleTest, LongMessagesAreCutAt255) {
  // 254 letters and the newline make 255 bytes, the longest text that is not cut.
  std::string t255(254, 'x');
  t255 += '\n';
  EXPECT_EQ(log_printf("%s", t255.c_str()), 255);
  EXPECT_EQ(sim::utf16_to_utf8(out()), std::string(254, 'x') + "\r\n");

  fw.console().clear();
  // With 256 bytes the newline is the one lost, so the notice has to end the line itself.
  std::string t256(255, 'y');
  t256 += '\n';
  EXPECT_EQ(log_printf("\001"
                       "4%s",
                       t256.c_str()),
            -1);
  EXPECT_EQ(sim::utf16_to_utf8(out()),
            "EFI stub: " + std::string(255, 'y') + "[Message truncated]\r\n");

  // A UTF-8 character from UTF-16 text that does not fit whole is left out.
  fw.console().clear();
  // The last character needs three bytes but only two of the 255 are left, so the text stops after
  // 253.
  std::u16string wide = std::u16string(253, u'z') + u"\u20ac";
  EXPECT_EQ(log_printf("%ls", wide.c_str()), -1);
  EXPECT_EQ(sim::utf16_to_utf8(out()), std::string(253, 'z') + "[Message truncated]\r\n");
}

}  // namespace
