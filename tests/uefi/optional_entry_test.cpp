// A whole boot with every optional step offered something: what reaches the kernel.
#include <gtest/gtest.h>

#include <cstring>

#include "lib/fdt/libfdt.h"
#include "tests/uefi/optional_boot.h"
#include "tests/uefi/sweep_checks.h"

namespace {

const EFI_GUID display_guid = DISPLAY_INFO_CONFIG_TABLE_GUID;
const EFI_GUID seed_guid = SEED_CONFIG_TABLE_GUID;
const EFI_GUID tpm_guid = TPM_LOG_CONFIG_TABLE_GUID;

// Device tree numbers are big-endian, so the bytes are joined from the highest down: 00 00 00 00
// 40 20 00 00 gives 0x40200000. A missing property or one of another length gives all ones.
UINT64 chosen_u64(const void *tree, const char *name) {
  int len = 0;
  const UINT8 *p =
      static_cast<const UINT8 *>(fdt_getprop(tree, fdt_path_offset(tree, "/chosen"), name, &len));
  if (!p || len != 8)
    return ~0ull;
  UINT64 v = 0;
  for (int i = 0; i < 8; i++)
    v = v << 8 | p[i];
  return v;
}

TEST(OptionalBoot, EveryStepReachesTheKernel) {
  optional_boot o;
  boot_outcome b = run_boot(o.fw);
  ASSERT_TRUE(b.entered) << b.console;
  EXPECT_TRUE(o.fw.errors().empty()) << o.fw.errors().front();
  const void *tree = reinterpret_cast<const void *>(b.tree);
  // The "dtb=" file replaced the firmware's tree.
  EXPECT_NE(b.console.find("EFI stub: Using DTB from command line\n"), std::string::npos)
      << b.console;
  EXPECT_GE(fdt_path_offset(tree, "/from-file"), 0);
  // The initrd reached "/chosen" with its bytes.
  UINT64 start = chosen_u64(tree, "vorel,initrd-start"), end = chosen_u64(tree, "vorel,initrd-end");
  // This has to stop the test on a mismatch, because the addresses are read through next. If both
  // properties were missing, the difference would be 0 and not 5000.
  ASSERT_EQ(end - start, o.initrd.size());
  EXPECT_EQ(memcmp(reinterpret_cast<void *>(start), o.initrd.data(), o.initrd.size()), 0);
  // Tables: display, seed (fresh bytes and the carried 8), TPM log.
  auto *display = static_cast<const UINT8 *>(o.fw.config_tables().find(display_guid));
  ASSERT_NE(display, nullptr);
  EXPECT_EQ(display[0x0f], 0x70);
  auto *seed = static_cast<const UINT8 *>(o.fw.config_tables().find(seed_guid));
  ASSERT_NE(seed, nullptr);
  // The low byte of the length word: 32 fresh bytes plus the 8 carried over. The carried ones
  // follow the fresh ones, so the first 0x99 sits at 4 + 32.
  EXPECT_EQ(seed[0], 40);
  EXPECT_EQ(seed[4 + 32], 0x99);
  EXPECT_EQ(o.fw.memory().find_pool(o.previous_seed), nullptr);  // carried over and freed
  auto *tpm = static_cast<const UINT8 *>(o.fw.config_tables().find(tpm_guid));
  ASSERT_NE(tpm, nullptr);
  UINT32 log_size;
  memcpy(&log_size, tpm, 4);
  // The firmware gives only the start of the last event, so the full size shows that this event's
  // own length was added.
  EXPECT_EQ(log_size, o.tpm_log_bytes);
  // PCI quiescing is not asked for.
  EXPECT_TRUE(o.fw.handles().disconnects().empty());
  EXPECT_EQ(o.pci[0]->command(), 7);
}

TEST(OptionalBoot, SecureBootOnIgnoresTheFile) {
  optional_boot o(1);
  boot_outcome b = run_boot(o.fw);
  ASSERT_TRUE(b.entered) << b.console;
  // The three messages are matched as one string, so their order counts as well: the state is
  // reported, the file is refused, then the configuration table's tree is used.
  EXPECT_NE(b.console.find("EFI stub: UEFI Secure Boot is enabled.\n"
                           "EFI stub: ERROR: Ignoring DTB from command line.\n"
                           "EFI stub: Using DTB from configuration table\n"),
            std::string::npos)
      << b.console;
  EXPECT_LT(fdt_path_offset(reinterpret_cast<const void *>(b.tree), "/from-file"), 0);
  // The option is turned down before the volume is touched, not after the file was read.
  EXPECT_TRUE(o.volume->opened().empty());
}

TEST(OptionalBoot, NoinitrdAndAMissingFile) {
  {
    optional_boot o;
    o.fw.set_load_options(u"noinitrd");
    boot_outcome b = run_boot(o.fw);
    ASSERT_TRUE(b.entered);
    const void *tree = reinterpret_cast<const void *>(b.tree);
    EXPECT_EQ(fdt_getprop(tree, fdt_path_offset(tree, "/chosen"), "vorel,initrd-start", nullptr),
              nullptr);
    // The loader is still on offer here, so an empty call list shows that the option keeps the
    // boot from even asking for the size.
    EXPECT_TRUE(o.loader->calls().empty());
    EXPECT_EQ(b.console.find("initrd"), std::string::npos);
  }
  {
    optional_boot o;
    o.fw.set_load_options(u"dtb=missing.dtb");
    boot_outcome b = run_boot(o.fw);
    // A tree named on the command line but not found ends the boot; it does not fall back to the
    // firmware's tree. The checks below expect that nothing is left behind, neither pages nor the
    // display table.
    ASSERT_FALSE(b.entered);
    EXPECT_EQ(b.status, EFI_NOT_FOUND);
    EXPECT_NE(b.console.find("EFI stub: ERROR: Failed to open file: missing.dtb\n"
                             "EFI stub: ERROR: Failed to load device tree!\n"),
              std::string::npos)
        << b.console;
    EXPECT_EQ(o.fw.memory().allocated_page_count(), 0u);
    EXPECT_EQ(o.fw.config_tables().find(display_guid), nullptr);
  }
}

// Graphics handles exist but the adapter cannot be set up (its handle list is refused):
// the boot goes on without the display table, whose record is uninstalled and freed.
TEST(OptionalBoot, UnusableGraphicsDropsTheDisplayTable) {
  // A normal boot may leave some pool blocks of its own, so its count is the baseline. The failing
  // boot must match it, which a display record left unfreed would break.
  unsigned clean_stray;
  {
    optional_boot clean;
    ASSERT_TRUE(run_boot(clean.fw).entered);
    ASSERT_NE(clean.fw.config_tables().find(display_guid), nullptr);
    clean_stray = stray_pool_blocks(clean.fw);
  }
  optional_boot o;
  // The first call goes through and shows that handles exist; the second is the one refused. The
  // count of 2 further down shows it is not tried again.
  o.fw.fail_call("LocateHandle", 2, EFI_DEVICE_ERROR);
  boot_outcome b = run_boot(o.fw);
  ASSERT_TRUE(b.entered) << b.console;
  EXPECT_TRUE(o.fw.errors().empty()) << o.fw.errors().front();
  EXPECT_EQ(o.fw.call_count("LocateHandle"), 2u);
  EXPECT_EQ(o.fw.config_tables().find(display_guid), nullptr);
  EXPECT_EQ(stray_pool_blocks(o.fw), clean_stray);  // the record is freed too
}

// ExitBootServices needs the key of the current memory map, and disconnecting drivers can change
// that map, so the quiescing has to be finished before the last read.
TEST(OptionalBoot, QuiescingComesBeforeTheFinalMap) {
  optional_boot o;
  o.fw.set_load_options(u"efi=disable_early_pci_dma");
  boot_outcome b = run_boot(o.fw);
  ASSERT_TRUE(b.entered) << b.console;
  // 7 becomes 3 because bit 2, the bus master enable of the PCI command register, is cleared and
  // the two bits below it stay.
  EXPECT_EQ(o.pci[0]->command(), 3);
  ASSERT_EQ(o.fw.handles().disconnects().size(), 1u);
  EXPECT_EQ(o.fw.handles().disconnects()[0].controller, o.pci[1]->handle());
  const auto &log = o.fw.call_log();
  // Both indexes are overwritten on every match, so they end at the last write and the last map
  // read before ExitBootServices. A write index still at 0 means that no write was found.
  size_t write = 0, final_map = 0;
  for (size_t i = 0; i < log.size() && log[i] != "ExitBootServices"; i++) {
    if (log[i] == "PciIo.Pci.Write")
      write = i;
    if (log[i] == "GetMemoryMap")
      final_map = i;
  }
  EXPECT_GT(write, 0u);
  EXPECT_LT(write, final_map) << "the final map is read after the quiescing";
}

}  // namespace
