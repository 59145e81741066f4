// Every firmware call of a whole boot fails in turn, with each status the stub tells apart:
// the stub either boots or returns an error status with its message, and holds nothing
// afterwards but what it leaves for the kernel (installed tables and their records, and the
// final memory map once ExitBootServices has been tried).
#include "tests/uefi/boot_harness.h"
#include "tests/uefi/fake_cpu_regs.h"
#include "tests/uefi/sweep_checks.h"
#include "tests/uefi/test_image_facts.h"
#include "tests/firmware/sim_files.h"
#include "tests/firmware/sim_graphics.h"
#include "tests/firmware/sim_load_file2.h"
#include "tests/firmware/sim_rng.h"
#include "lib/fdt/libfdt.h"
#include <memory>
#include <gtest/gtest.h>
#include <algorithm>
#include <iostream>
#include <vector>

namespace {

const EFI_GUID tree_guid = DEVICE_TREE_CONFIG_TABLE_GUID;

// A boot on a firmware with a runtime region and its own device tree; the rich one also
// offers graphics, a random-number generator, an initrd and a "dtb=" file with secure boot
// off, so that every optional step does its work and the cleanup has it all to release.
struct sweep_boot {
  test_image_facts facts;
  sim::Firmware fw{boot_firmware_options()};
  std::vector<UINT8> fw_tree = std::vector<UINT8>(512);
  std::unique_ptr<sim::Rng> rng;
  std::unique_ptr<sim::InitrdLoader> initrd;
  std::unique_ptr<sim::Volume> volume;
  std::unique_ptr<sim::GraphicsAdapter> graphics;

  explicit sweep_boot(bool rich) {
    cpu_regs = fake_cpu_regs{};
    fw.memory().shape(
        {sim::arena_range(EfiRuntimeServicesCode, 0, 16, EFI_MEMORY_RUNTIME | EFI_MEMORY_WB),
         sim::arena_range(EfiConventionalMemory, 0x200000, (46u << 20) / 4096)});
    fdt_create_empty_tree(fw_tree.data(), fw_tree.size());
    fw.config_tables().install(tree_guid, fw_tree.data());
    fw.publish_config_tables();
    if (!rich) {
      fw.set_load_options(u"console=ttyAMA0 efi=debug");
      return;
    }
    rng = std::make_unique<sim::Rng>();
    initrd = std::make_unique<sim::InitrdLoader>(std::vector<uint8_t>(5000, 0x11));
    volume = std::make_unique<sim::Volume>();
    std::vector<uint8_t> board(256);
    fdt_create_empty_tree(board.data(), board.size());
    volume->add_file(u"board.dtb", board);
    graphics = std::make_unique<sim::GraphicsAdapter>(
        std::vector<sim::GraphicsAdapter::Mode>{sim::GraphicsAdapter::rgb(800, 600)}, 0, 0x10000000,
        true);
    const EFI_GUID global = EFI_GLOBAL_VARIABLE;
    fw.variables().set(u"SecureBoot", global, 6, {0});
    fw.set_load_options(u"console=ttyAMA0 efi=debug dtb=board.dtb");
  }
};

void check_returned(sweep_boot &s, const boot_outcome &b, const std::string &service,
                    const char *what) {
  EXPECT_TRUE(EFI_ERROR(b.status)) << what;
  EXPECT_NE(service, "ConOut.OutputString") << what << ": console failures never stop the boot";
  EXPECT_TRUE(shows_stop_message(b.console)) << what << "\n" << b.console;
  if (service == "FreePool" || service == "FreePages")
    return;  // the firmware kept what it was asked to free
  EXPECT_EQ(s.fw.memory().allocated_page_count(), 0u) << what;
  EXPECT_EQ(stray_pool_blocks(s.fw), final_map_blocks(s.fw)) << what;
  for (const EFI_CONFIGURATION_TABLE &t : s.fw.config_tables().entries())
    if (t.VendorTable != s.fw_tree.data())
      EXPECT_NE(s.fw.memory().find_pool(t.VendorTable), nullptr)
          << what << ": a table points at freed pool";
}

void check_entered(sweep_boot &s, const boot_outcome &b, const char *what) {
  EXPECT_TRUE(b.exited_before_entry) << what;
  void *tree = reinterpret_cast<void *>(b.tree);
  ASSERT_EQ(fdt_check_header(tree), 0) << what;
  EXPECT_EQ(b.tree_size, fdt_totalsize(tree)) << what;
  int chosen = fdt_path_offset(tree, "/chosen");
  const UINT8 *start =
      static_cast<const UINT8 *>(fdt_getprop(tree, chosen, "vorel,uefi-mmap-start", nullptr));
  ASSERT_NE(start, nullptr) << what;
  UINT64 map = 0;
  for (int i = 0; i < 8; i++)
    map = (map << 8) | start[i];
  EXPECT_NE(s.fw.memory().find_pool(reinterpret_cast<void *>(static_cast<uintptr_t>(map))), nullptr)
      << what;
  bool region = false;
  for (const sim::PageRun &run : s.fw.memory().allocated_pages())
    region |= run.address <= b.dest - 0x5000 && b.dest + 0x400000 <= run.address + run.pages * 4096;
  EXPECT_TRUE(region) << what;
}

class FaultSweep : public ::testing::TestWithParam<bool> {};

TEST_P(FaultSweep, EveryCallFailingWithEachStatus) {
  const bool rich = GetParam();
  std::vector<std::string> calls;
  {
    sweep_boot clean(rich);
    boot_outcome b = run_boot(clean.fw);
    ASSERT_TRUE(b.entered) << b.console;
    ASSERT_TRUE(clean.fw.errors().empty());
    calls = clean.fw.call_log();
  }
  unsigned scenarios = 0, booted = 0;
  for (const sweep_fault &f :
       sweep_faults(calls, {EFI_OUT_OF_RESOURCES, EFI_DEVICE_ERROR, EFI_INVALID_PARAMETER,
                            EFI_BUFFER_TOO_SMALL, EFI_NOT_FOUND})) {
    const char *what = f.what.c_str();
    sweep_boot s(rich);
    s.fw.fail_call(f.call, f.nth, f.status);
    boot_outcome b = run_boot(s.fw);
    scenarios++;
    EXPECT_TRUE(s.fw.errors().empty()) << what << ": " << s.fw.errors().front();
    if (b.entered) {
      booted++;
      check_entered(s, b, what);
    } else {
      check_returned(s, b, f.call, what);
    }
  }
  std::cout << "fault sweep (" << (rich ? "rich" : "plain") << " firmware): " << calls.size()
            << " firmware calls, " << scenarios << " scenarios, " << booted << " booted, "
            << scenarios - booted << " returned a status\ncalls:";
  for (const std::string &c : calls)
    std::cout << " " << c;
  std::cout << "\n";
  RecordProperty("scenarios", static_cast<int>(scenarios));
}

INSTANTIATE_TEST_SUITE_P(Firmware, FaultSweep, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &i) {
                           return i.param ? "Rich" : "Plain";
                         });

}  // namespace
