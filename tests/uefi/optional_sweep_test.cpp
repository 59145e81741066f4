// Every firmware call of a boot that runs all optional steps fails in turn: the optional
// steps go on, the mandatory ones stop the boot, and nothing stays allocated but what the
// kernel is handed (installed tables and their records, the final map once the exit was
// tried) and what the firmware itself was asked to free.
#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>

#include "lib/fdt/libfdt.h"
#include "tests/uefi/sweep_checks.h"
#include "tests/uefi/optional_boot.h"

namespace {

// Failures of these calls leave behind what the firmware was asked to release.
bool releases(const std::string &service) {
  return service == "FreePool" || service == "FreePages" || service == "File.Close";
}

void check_returned(optional_boot &o, const boot_outcome &b, const std::string &service,
                    const char *what) {
  EXPECT_TRUE(EFI_ERROR(b.status)) << what;
  EXPECT_TRUE(shows_stop_message(b.console)) << what << "\n" << b.console;
  if (releases(service))
    return;
  EXPECT_EQ(o.fw.memory().allocated_page_count(), 0u) << what;
  EXPECT_LE(stray_pool_blocks(o.fw), final_map_blocks(o.fw)) << what;
  EXPECT_EQ(o.fw.config_tables().find(EFI_GUID(DISPLAY_INFO_CONFIG_TABLE_GUID)), nullptr)
      << what << ": the display table is dropped with a failed boot";
  EXPECT_EQ(o.volume->open_count(), 0) << what;
}

void check_entered(optional_boot &o, const boot_outcome &b, const std::string &service,
                   const char *what) {
  EXPECT_TRUE(b.exited_before_entry) << what;
  const void *tree = reinterpret_cast<const void *>(b.tree);
  ASSERT_EQ(fdt_check_header(tree), 0) << what;
  if (releases(service))
    return;
  EXPECT_EQ(o.volume->open_count(), 0) << what;
  // Pages held: the kernel region, the new tree, the initrd and the "dtb=" file only.
  UINT64 held = 0;
  for (const sim::PageRun &run : o.fw.memory().allocated_pages())
    held += run.pages;
  bool initrd = fdt_getprop(tree, fdt_path_offset(tree, "/chosen"), "vorel,initrd-start", nullptr);
  bool file = fdt_path_offset(tree, "/from-file") >= 0;
  EXPECT_EQ(held, 0x2000000u / 4096 + 512 + (initrd ? 2 : 0) + (file ? 1 : 0)) << what;
}

TEST(OptionalSweep, EveryCallFailingWithEachStatus) {
  std::vector<std::string> calls;
  {
    optional_boot clean;
    clean.fw.set_load_options(
        u"console=ttyAMA0 efi=debug,disable_early_pci_dma dtb=/boot/board.dtb");
    boot_outcome b = run_boot(clean.fw);
    ASSERT_TRUE(b.entered) << b.console;
    ASSERT_TRUE(clean.fw.errors().empty());
    calls = clean.fw.call_log();
  }
  unsigned scenarios = 0, booted = 0;
  // The statuses the optional steps tell apart (the main sweep covers the others).
  for (const sweep_fault &f : sweep_faults(
           calls, {EFI_OUT_OF_RESOURCES, EFI_NOT_FOUND, EFI_UNSUPPORTED, EFI_BUFFER_TOO_SMALL})) {
    const char *what = f.what.c_str();
    optional_boot o;
    o.fw.set_load_options(u"console=ttyAMA0 efi=debug,disable_early_pci_dma dtb=/boot/board.dtb");
    o.fw.fail_call(f.call, f.nth, f.status);
    boot_outcome b = run_boot(o.fw);
    scenarios++;
    EXPECT_TRUE(o.fw.errors().empty()) << what << ": " << o.fw.errors().front();
    if (b.entered) {
      booted++;
      check_entered(o, b, f.call, what);
    } else {
      check_returned(o, b, f.call, what);
    }
  }
  std::cout << "optional-step sweep: " << calls.size() << " firmware calls, " << scenarios
            << " scenarios, " << booted << " booted\n";
}

}  // namespace
