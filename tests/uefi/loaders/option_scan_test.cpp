// The "dtb=" scan over raw UTF-16 load options: which names it finds, in order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "uefi/loaders/load_files.h"
#include "uefi/loaders/option_scan.h"

namespace {

// Runs the scan_for_option and take_file_name pair over load options and compares the names found.
// The two calls share one option_scan: the first stops behind an option, the second takes the name
// there and moves on, so they must alternate. The table covers name rules; the last two tests
// cover odd lengths and unaligned text.
const CHAR16 DTB[] = u"dtb=";

std::vector<std::u16string> names_in(const std::u16string &options) {
  option_scan scan = {(const uint8_t *)options.data(), (uint32_t)options.size()};
  std::vector<std::u16string> names;
  CHAR16 name[FILE_NAME_UNITS];
  while (scan_for_option(&scan, DTB, 8)) {
    take_file_name(&scan, name);
    names.emplace_back(name);
  }
  return names;
}

struct scan_row {
  const char *what;
  std::u16string options;
  std::vector<std::u16string> names;
};

// An option needs at least one unit after it: "dtb=" at the very end yields nothing, while "dtb= "
// yields an empty name. A cut name does not swallow its tail; the scan resumes at unit 256, where
// a further "dtb=z" is still found.
TEST(DtbNameScan, Rows) {
  const std::u16string long_name(300, u'a');
  const scan_row rows[] = {
      {"absent", u"console=ttyAMA0 quiet", {}},
      {"plain", u"dtb=board.dtb", {u"board.dtb"}},
      {"inside a word", u"xdtb=a.dtb", {u"a.dtb"}},
      {"leading slashes of any mix", u"dtb=/\\//dir/f.dtb", {u"dir\\f.dtb"}},
      {"slashes inside become backslashes", u"dtb=a//b/c", {u"a\\\\b\\c"}},
      {"tab and CR belong to the name", u"dtb=a\tb\rc d", {u"a\tb\rc"}},
      {"NUL and line feed end it", u"dtb=a\nb dtb=c", {u"a", u"c"}},
      {"two occurrences", u"dtb=one dtb=two", {u"one", u"two"}},
      {"options end with the option text", u"quiet dtb=", {}},
      {"one unit after the option", u"dtb=x", {u"x"}},
      {"empty name goes to Open", u"dtb= dtb=b", {u"", u"b"}},
      {"only slashes", u"dtb=//", {u""}},
      {"name of 300 units is cut at 255", u"dtb=" + long_name, {std::u16string(255, u'a')}},
      {"the cut-off units are searched again",
       u"dtb=" + std::u16string(255, u'a') + u"dtb=z",
       {std::u16string(255, u'a'), u"z"}},
  };
  for (const scan_row &r : rows)
    EXPECT_EQ(names_in(r.options), r.names) << r.what;
}

TEST(DtbNameScan, AnOddByteCountIgnoresTheLastByte) {
  std::u16string options = u"dtb=ab";
  // 11 / 2 gives five units, "dtb=a", so the b with only one byte counted is left out.
  option_scan scan = {(const uint8_t *)options.data(), 11 / 2};
  CHAR16 name[FILE_NAME_UNITS];
  ASSERT_TRUE(scan_for_option(&scan, DTB, 8));
  take_file_name(&scan, name);
  EXPECT_EQ(std::u16string(name), u"a");
}

TEST(DtbNameScan, WorksOnUnalignedOptions) {
  std::vector<uint8_t> bytes(1 + 2 * 9);
  const char16_t text[] = u"dtb=f.dtb";
  // 18 bytes are nine units without the terminator, so only the unit count ends the name.
  memcpy(bytes.data() + 1, text, 18);
  option_scan scan = {bytes.data() + 1, 9};
  CHAR16 name[FILE_NAME_UNITS];
  ASSERT_TRUE(scan_for_option(&scan, DTB, 8));
  take_file_name(&scan, name);
  EXPECT_EQ(std::u16string(name), u"f.dtb");
}

}  // namespace
