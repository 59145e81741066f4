// The stub's options: which parameters set what, in which order, and what is left alone.
#include <cstring>
#include <string>
#include <vector>

#include "tests/uefi/cmdline/cmdline_fixture.h"

namespace {

struct State {
  int threshold;
  int noinitrd, nochunk, novamap, pci;
  std::vector<std::string> video;
};

bool operator==(const State &a, const State &b) {
  return a.threshold == b.threshold && a.noinitrd == b.noinitrd && a.nochunk == b.nochunk &&
         a.novamap == b.novamap && a.pci == b.pci && a.video == b.video;
}

std::ostream &operator<<(std::ostream &o, const State &s) {
  o << "threshold " << s.threshold << " noinitrd " << s.noinitrd << " nochunk " << s.nochunk
    << " novamap " << s.novamap << " pci " << s.pci << " video [";
  for (auto &v : s.video)
    o << '"' << v << "\" ";
  return o << "]";
}

State now() {
  return {message_threshold,         opt_noinitrd,       opt_nochunk, opt_novamap,
          opt_disable_early_pci_dma, video_request_texts};
}

const State base{7, 0, 0, 0, 0, {}};
State with(int threshold, int noinitrd, int nochunk, int novamap, int pci,
           std::vector<std::string> video = {}) {
  return {threshold, noinitrd, nochunk, novamap, pci, video};
}

TEST_F(CmdlineTest, OptionRows) {
  struct {
    const char *cmdline;
    State want;
  } rows[] = {
      {"", base},
      {"   ", base},
      {"nokaslr root=/dev/vda console=ttyAMA0", base},
      {"quiet", with(4, 0, 0, 0, 0)},
      {"quiet=anything", with(4, 0, 0, 0, 0)},
      {"noinitrd", with(7, 1, 0, 0, 0)},
      {"QUIET NoInitrd Efi=debug", base},
      {"efi", base},
      {"efi=", base},
      {"efi=nochunk,novamap", with(7, 0, 1, 1, 0)},
      {"efi=novamap,debug", with(10, 0, 0, 1, 0)},
      {"efi=DEBUG,Novamap", base},
      {"efi=disable_early_pci_dma", with(7, 0, 0, 0, 1)},
      {"efi=no_disable_early_pci_dma,disable_early_pci_dma", with(7, 0, 0, 0, 0)},
      {"efi=disable_early_pci_dma efi=novamap", with(7, 0, 0, 1, 1)},
      {"efi=novamap efi=debug", with(10, 0, 0, 0, 0)},
      {"efi=novamap,nochunk efi=", with(7, 0, 0, 0, 0)},
      {"efi=novamap efi", with(7, 0, 0, 1, 0)},
      {"efi=novamapx,xnochunk, debug", base},
      {"quiet efi=debug", with(10, 0, 0, 0, 0)},
      {"efi=debug quiet", with(4, 0, 0, 0, 0)},
      {"-- quiet", base},
      {"noinitrd -- quiet", with(7, 1, 0, 0, 0)},
      {"--=x quiet", with(4, 0, 0, 0, 0)},
      {"\"--\" quiet", base},
      {"video=efifb:1024x768 video=efifb: video=efifb video=vesa video",
       with(7, 0, 0, 0, 0, {"1024x768", ""})},
      {"video=\"efifb:mode=1\"", with(7, 0, 0, 0, 0, {"mode=1"})},
      {"\"efi=novamap debug\" quiet", with(4, 0, 0, 0, 0)},  // one element "novamap debug"
      {"\"efi=novamap,debug\" quiet", with(4, 0, 0, 1, 0)},
      {"efi=\"novamap,debug\"", with(10, 0, 0, 1, 0)},
      {"\tquiet\r\nnoinitrd\f", with(4, 1, 0, 0, 0)},
      // 0xa0 (the second byte of U+00A0 in UTF-8) ends a parameter.
      {"quiet\xc2\xa0noinitrd", with(7, 1, 0, 0, 0)},
      {"noinitrd\xa0quiet", with(4, 1, 0, 0, 0)},
      {"dtb=quiet.dtb efi=novamap=1", base},
  };
  for (auto &r : rows) {
    reset_options();
    size_t pool = fw.memory().pool_count();
    std::string copy = r.cmdline;
    EXPECT_EQ(apply_command_line_options(copy.c_str()), EFI_SUCCESS) << r.cmdline;
    EXPECT_EQ(now(), r.want) << r.cmdline;
    EXPECT_EQ(copy, r.cmdline) << "the caller's text changed";
    EXPECT_EQ(fw.memory().pool_count(), pool) << "the scan's copy was not freed";
  }
}

TEST_F(CmdlineTest, OnlyTheFirst1023BytesAreScanned) {
  std::string line = std::string(1016, 'x') + " quiet";  // "quiet" ends at byte 1022
  EXPECT_EQ(apply_command_line_options(line.c_str()), EFI_SUCCESS);
  EXPECT_EQ(message_threshold, 4);
  reset_options();
  line = std::string(1018, 'x') + " quiet";  // its last byte is byte 1024
  EXPECT_EQ(apply_command_line_options(line.c_str()), EFI_SUCCESS);
  EXPECT_EQ(message_threshold, 7);
}

TEST_F(CmdlineTest, NullAndPoolFailure) {
  EXPECT_EQ(apply_command_line_options(nullptr), EFI_SUCCESS);
  EXPECT_EQ(fw.call_count("AllocatePool"), 0u);
  fw.fail_call("AllocatePool", 1, EFI_OUT_OF_RESOURCES);
  EXPECT_EQ(apply_command_line_options("quiet noinitrd efi=novamap"), EFI_OUT_OF_RESOURCES);
  EXPECT_EQ(now(), base);
  EXPECT_EQ(fw.memory().pool_count(), 0u);
}

TEST_F(CmdlineTest, AdjustHookLeavesTheOptions) {
  void *options = &fw;
  UINT32 size = 12;
  adjust_load_options_hook(&options, &size);
  EXPECT_EQ(options, (void *)&fw);
  EXPECT_EQ(size, 12u);
}

}  // namespace
