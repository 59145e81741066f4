// uefi_entry_point: the boot sequence against the simulated firmware, its messages, the
// tables it installs, and what its cleanup chains release.
#include "tests/uefi/boot_harness.h"
#include "tests/uefi/fake_cpu_regs.h"
#include "tests/uefi/test_image_facts.h"
#include "uefi/memreserve.h"
#include "uefi/tables/cpu_state.h"
#include "tests/firmware/sim_files.h"
#include "lib/fdt/libfdt.h"
#include <gtest/gtest.h>
#include <cstring>
#include <vector>

namespace {

// Boots the stub from start to end on a simulated firmware and checks its status, its messages,
// the tables it leaves and the memory it releases. Each test prepares a machine (options,
// variables, memory, tables or a service that fails), calls run_boot, then reads the outcome and
// the firmware's own records. Failing services are picked by call number, so those tests depend on
// the order of the stub's calls: the processor-state record is allocated and installed first, the
// memory-reservation record later.
const EFI_GUID tree_guid = DEVICE_TREE_CONFIG_TABLE_GUID;
const EFI_GUID cpu_guid = CPU_STATE_CONFIG_TABLE_GUID;
const EFI_GUID memreserve_guid = MEMRESERVE_CONFIG_TABLE_GUID;
const EFI_GUID properties_guid = EFI_PROPERTIES_TABLE_GUID;
const EFI_GUID rt_properties_guid = EFI_RT_PROPERTIES_TABLE_GUID;
const EFI_GUID display_guid = DISPLAY_INFO_CONFIG_TABLE_GUID;

bool has(const std::string &out, const char *text) { return out.find(text) != std::string::npos; }

// Everything one boot needs. Members are built in the order declared, so the image facts exist
// before the firmware, and both before a test runs the boot.
struct boot_fixture {
  test_image_facts facts;
  sim::Firmware fw{boot_firmware_options()};
  // The configuration table points into this buffer, so it must not be resized or reassigned
  // between publish_tree and the end of the boot.
  std::vector<UINT8> fw_tree;

  // cpu_regs is global and some tests change it; resetting it here keeps one test's processor out
  // of the next.
  boot_fixture() { cpu_regs = fake_cpu_regs{}; }

  // Publishes a firmware device tree with one node the copy must keep.
  void publish_tree() {
    fw_tree.assign(512, 0);
    fdt_create_empty_tree(fw_tree.data(), fw_tree.size());
    fdt_add_subnode(fw_tree.data(), 0, "firmware-node");
    fw.config_tables().install(tree_guid, fw_tree.data());
    fw.publish_config_tables();
  }
  // Only the pointer is stored, so the caller's table has to stay alive until the boot is over.
  void publish(const EFI_GUID &guid, void *table) {
    fw.config_tables().install(guid, table);
    fw.publish_config_tables();
  }
  // Gives null when the property or the whole /chosen node is missing. The string lies inside the
  // tree that was handed over and is not a copy.
  const char *chosen_string(const boot_outcome &b, const char *name) {
    void *t = reinterpret_cast<void *>(b.tree);
    return static_cast<const char *>(fdt_getprop(t, fdt_path_offset(t, "/chosen"), name, nullptr));
  }
};

TEST(Entry, BootsWithTheFirmwaresTreeAndHandsOverTheNewOne) {
  boot_fixture f;
  f.publish_tree();
  f.fw.set_load_options(u"console=ttyAMA0 root=/dev/vda");
  boot_outcome b = run_boot(f.fw);
  ASSERT_TRUE(b.entered) << b.console;
  EXPECT_TRUE(b.exited_before_entry);
  EXPECT_TRUE(f.fw.errors().empty()) << f.fw.errors().front();
  // Comparing the whole text fixes the order of the messages as well as their wording.
  EXPECT_EQ(b.console, "EFI stub: Entering in SVC mode with MMU enabled\n"
                       "EFI stub: Booting Vorel Kernel...\n"
                       "EFI stub: Using DTB from configuration table\n"
                       "EFI stub: Exiting boot services...\n");
  void *tree = reinterpret_cast<void *>(b.tree);
  ASSERT_EQ(fdt_check_header(tree), 0);
  EXPECT_EQ(b.tree_size, fdt_totalsize(tree));
  // Only the firmware's tree has this node, so finding it shows that the new tree was made from
  // that one and not from an empty one.
  EXPECT_GE(fdt_path_offset(tree, "/firmware-node"), 0);
  EXPECT_STREQ(f.chosen_string(b, "bootargs"), "console=ttyAMA0 root=/dev/vda");
  // The destination is the kernel base + 0x8000 inside the reserved region, which stays.
  EXPECT_EQ(b.dest & 0x1fffff, 0x8000u);
  bool region_held = false;
  // The reserved run starts 0x5000 below the image, which is 0x3000 above the aligned base, and
  // its 8192 pages are 32 MiB.
  for (const sim::PageRun &run : f.fw.memory().allocated_pages())
    if (run.address == b.dest - 0x5000 && run.pages == 8192)
      region_held = true;
  EXPECT_TRUE(region_held);
  // Tables for the kernel.
  auto *cpu = static_cast<cpu_state_record *>(f.fw.config_tables().find(cpu_guid));
  ASSERT_NE(cpu, nullptr);
  EXPECT_EQ(cpu->psr_at_handover, cpu_regs.cpsr);
  auto *memreserve = static_cast<UINT8 *>(f.fw.config_tables().find(memreserve_guid));
  ASSERT_NE(memreserve, nullptr);
  EXPECT_EQ(f.fw.memory().find_pool(memreserve)->size, 16u);
  // Sixteen zero bytes: the record starts out with no reservation in it.
  EXPECT_EQ(std::vector<UINT8>(memreserve, memreserve + 16), std::vector<UINT8>(16, 0));
  EXPECT_EQ(f.fw.config_tables().find(display_guid), nullptr) << "no graphics output";
}

TEST(Entry, NoTreeAnywhereGivesAnEmptyOne) {
  boot_fixture f;
  boot_outcome b = run_boot(f.fw);
  ASSERT_TRUE(b.entered) << b.console;
  EXPECT_TRUE(has(b.console, "EFI stub: Generating empty DTB\n"));
  void *tree = reinterpret_cast<void *>(b.tree);
  EXPECT_EQ(fdt_check_header(tree), 0);
  EXPECT_EQ(f.chosen_string(b, "bootargs"), nullptr) << "empty command line";
}

TEST(Entry, SignatureMismatchInEitherWord) {
  // One bit in the low and one in the high 32 bits, so a check that compared only half of the
  // signature would let one case through.
  for (UINT64 flip : {0x1ull, 0x100000000ull}) {
    boot_fixture f;
    f.fw.system_table()->Hdr.Signature ^= flip;
    boot_outcome b = run_boot(f.fw);
    EXPECT_EQ(b.status, EFI_INVALID_PARAMETER);
    EXPECT_EQ(b.console, "");
    EXPECT_EQ(f.fw.memory().pool_count(), 0u);
    // The signature is checked before any firmware service is used, so there is nothing to undo.
    EXPECT_TRUE(f.fw.call_log().empty());
  }
}

TEST(Entry, RefusedProcessorStopsBeforeTheLoadedImageEvenWhenQuiet) {
  boot_fixture f;
  // This register value makes the processor check fail, which happens before the command line is
  // read.
  cpu_regs.id_mmfr0 = 0x10201104;
  f.fw.set_load_options(u"quiet");
  boot_outcome b = run_boot(f.fw);
  EXPECT_EQ(b.status, EFI_UNSUPPORTED);
  // The options are reached through the loaded image, so with no HandleProtocol call "quiet" was
  // never seen and cannot hide the error.
  EXPECT_EQ(f.fw.call_count("HandleProtocol"), 0u);
  EXPECT_TRUE(has(b.console, "EFI stub: Entering in SVC mode with MMU enabled\n"));
  EXPECT_TRUE(has(b.console, "EFI stub: ERROR: This LPAE kernel is not supported by your CPU\n"));
  EXPECT_EQ(f.fw.config_tables().find(cpu_guid), nullptr);
  EXPECT_EQ(f.fw.memory().pool_count(), 0u);
}

TEST(Entry, QuietHidesTheBootMessages) {
  boot_fixture f;
  f.fw.set_load_options(u"quiet");
  boot_outcome b = run_boot(f.fw);
  ASSERT_TRUE(b.entered);
  // This line is printed before the options are parsed, so "quiet" comes too late for it.
  EXPECT_EQ(b.console, "EFI stub: Entering in SVC mode with MMU enabled\n");
}

TEST(Entry, DebugShowsTheRegionLine) {
  boot_fixture f;
  f.fw.set_load_options(u"efi=debug");
  boot_outcome b = run_boot(f.fw);
  ASSERT_TRUE(b.entered);
  // With two 16-digit addresses the line has 86 characters, which fits with its terminator.
  char line[96];
  snprintf(line, sizeof(line), "EFI stub: DEBUG: image addr == 0x%lx, reserve_addr == 0x%lx\n",
           static_cast<unsigned long>(b.dest), static_cast<unsigned long>(b.dest - 0x5000));
  EXPECT_TRUE(has(b.console, line)) << b.console;
}

TEST(Entry, DtbOptionIsIgnoredWithSecureBootOn) {
  boot_fixture f;
  const EFI_GUID global = EFI_GLOBAL_VARIABLE;
  // Secure boot counts as on when SecureBoot is 1 and SetupMode is 0, so both variables are set.
  f.fw.variables().set(u"SecureBoot", global, 7, {1});
  f.fw.variables().set(u"SetupMode", global, 7, {0});
  // The option is searched for as plain text, so "dtb=" is also found inside "mydtb=" and gets
  // reported.
  f.fw.set_load_options(u"mydtb=foo");
  boot_outcome b = run_boot(f.fw);
  ASSERT_TRUE(b.entered);
  EXPECT_TRUE(has(b.console, "EFI stub: ERROR: Ignoring DTB from command line.\n"));
  EXPECT_TRUE(has(b.console, "EFI stub: Generating empty DTB\n"));
}

// A "dtb=" file is looked for only with secure boot off; in any other state the option is
// reported and the firmware's tree is used.
TEST(Entry, SecureBootStateDecidesWhetherAFileIsLoaded) {
  struct row {
    const char *what;
    int secure_boot;  // -1: no "SecureBoot" variable; -2: it cannot be read
    const char16_t *options;
    bool ignored;
  };
  const row rows[] = {
      {"off, no option", 0, u"console=ttyAMA0", false},
      {"no variable (off), no option", -1, u"console=ttyAMA0", false},
      {"undetermined, option inside a longer name", -2, u"console=ttyAMA0 initrd.dtb=x", true},
  };
  const EFI_GUID global = EFI_GLOBAL_VARIABLE;
  for (const row &r : rows) {
    boot_fixture f;
    f.publish_tree();
    sim::Volume volume;
    if (r.secure_boot >= 0)
      f.fw.variables().set(u"SecureBoot", global, 6, {static_cast<uint8_t>(r.secure_boot)});
    // A read error, unlike a missing variable, leaves the state undetermined, and the option is
    // then refused just as with secure boot on.
    if (r.secure_boot == -2)
      f.fw.fail_call("GetVariable", 1, EFI_DEVICE_ERROR);
    f.fw.set_load_options(r.options);
    boot_outcome b = run_boot(f.fw);
    ASSERT_TRUE(b.entered) << r.what << "\n" << b.console;
    EXPECT_EQ(has(b.console, "EFI stub: ERROR: Ignoring DTB from command line.\n"), r.ignored)
        << r.what;
    EXPECT_TRUE(has(b.console, "EFI stub: Using DTB from configuration table\n")) << r.what;
    // The volume is there to be found, so a count of zero shows that the stub never went looking
    // for a file.
    EXPECT_EQ(volume.volume_opens(), 0u) << r.what;
    EXPECT_GE(fdt_path_offset(reinterpret_cast<void *>(b.tree), "/firmware-node"), 0) << r.what;
  }
}

TEST(Entry, PropertiesTablesDecideTheRuntimeMap) {
  struct row {
    bool rt_table;
    UINT32 rt_supported;
    bool props_table;
    UINT64 protection;
    const char16_t *options;
    bool svam_called;
    bool identity;
  };
  // Bit 0x80 of the supported services stands for SetVirtualAddressMap. Without the table the call
  // is assumed to be available, with the bit clear it is skipped, and "efi=novamap" skips it even
  // when the bit is set. In the properties table only bit 0 asks for an identity map, so a
  // protection value of 2 changes nothing.
  const row rows[] = {
      {false, 0, false, 0, u"", true, false},
      {true, 0xffff & ~0x80u, false, 0, u"", false, false},
      {true, 0x80, false, 0, u"", true, false},
      {false, 0, false, 0, u"efi=novamap", false, false},
      {true, 0x80, false, 0, u"efi=novamap", false, false},
      {false, 0, true, 1, u"", true, true},
      {false, 0, true, 2, u"", true, false},
  };
  for (const row &r : rows) {
    boot_fixture f;
    // The map needs a runtime range, or there would be no descriptor whose virtual address could
    // be checked. The 46 MiB of free memory leave room for the kernel's region.
    f.fw.memory().shape(
        {sim::arena_range(EfiRuntimeServicesData, 0x10000, 4, EFI_MEMORY_RUNTIME | EFI_MEMORY_WB),
         sim::arena_range(EfiConventionalMemory, 0x200000, (46u << 20) / 4096)});
    // Both tables are locals of the loop body, so they live until the boot of this row has
    // finished.
    EFI_RT_PROPERTIES_TABLE rt = {1, 8, r.rt_supported};
    EFI_PROPERTIES_TABLE props = {0x10000, 16, r.protection};
    if (r.rt_table)
      f.publish(rt_properties_guid, &rt);
    if (r.props_table)
      f.publish(properties_guid, &props);
    f.fw.set_load_options(r.options);
    boot_outcome b = run_boot(f.fw);
    ASSERT_TRUE(b.entered) << b.console;
    ASSERT_EQ(f.fw.virtual_map_calls().size(), r.svam_called ? 1u : 0u);
    // No map was recorded in this case, so reading entry 0 would go past the end of the list.
    if (!r.svam_called)
      continue;
    const auto *d =
        reinterpret_cast<const EFI_MEMORY_DESCRIPTOR *>(f.fw.virtual_map_calls()[0].map.data());
    EXPECT_EQ(d->VirtualStart == d->PhysicalStart, r.identity);
  }
}

TEST(Entry, FailedRegionDropsTheCommandLine) {
  boot_fixture f;
  // The region needs 8192 pages (32 MiB) and this machine has only 8000, so the reservation must
  // fail.
  f.fw.memory().shape({sim::arena_range(EfiConventionalMemory, 0, 8000)});
  f.fw.set_load_options(u"console=ttyAMA0");
  boot_outcome b = run_boot(f.fw);
  EXPECT_EQ(b.status, EFI_NOT_FOUND);
  EXPECT_TRUE(
      has(b.console, "EFI stub: ERROR: Unable to allocate memory for uncompressed kernel.\n"));
  EXPECT_TRUE(has(b.console, "EFI stub: ERROR: Failed to relocate kernel\n"));
  // Only the processor-state record is left, installed.
  ASSERT_EQ(f.fw.memory().pool_count(), 1u);
  // The one block left must be the installed record, which shows that the command line's buffer
  // was freed.
  EXPECT_EQ(f.fw.memory().pool_blocks()[0].pointer, f.fw.config_tables().find(cpu_guid));
  EXPECT_EQ(f.fw.memory().allocated_page_count(), 0u);
}

TEST(Entry, FailedHandOverFreesTheRegionButNeverTheFirmwaresTree) {
  boot_fixture f;
  f.publish_tree();
  // A copy taken before the boot, to prove later that the stub wrote only to its own tree.
  std::vector<UINT8> before = f.fw_tree;
  // Every ExitBootServices is refused.
  f.fw.fail_call("ExitBootServices", 1, EFI_DEVICE_ERROR, 2);
  boot_outcome b = run_boot(f.fw);
  // The caller sees a load error, not the device error that the firmware returned.
  EXPECT_EQ(b.status, EFI_LOAD_ERROR);
  EXPECT_TRUE(has(b.console, "EFI stub: ERROR: Exit boot services failed.\n"));
  EXPECT_TRUE(has(b.console, "EFI stub: ERROR: Failed to update FDT and exit boot services\n"));
  EXPECT_EQ(f.fw.memory().allocated_page_count(), 0u);
  EXPECT_EQ(f.fw_tree, before);
  EXPECT_TRUE(f.fw.errors().empty()) << f.fw.errors().front();
  // Left: the installed tables' records and the final memory map.
  EXPECT_EQ(f.fw.memory().pool_count(), 3u);
  EXPECT_NE(f.fw.config_tables().find(cpu_guid), nullptr);
  EXPECT_NE(f.fw.config_tables().find(memreserve_guid), nullptr);
}

// The number of the AllocatePool call that makes the memory-reservation record in a clean
// boot: the last one before the second table installation.
unsigned memreserve_pool_call() {
  // A full boot without failures serves as the measurement, so the number stays right when
  // allocations are added before this one.
  boot_fixture probe;
  run_boot(probe.fw);
  unsigned pools = 0, installs = 0;
  for (const std::string &c : probe.fw.call_log()) {
    if (c == "AllocatePool")
      pools++;
    // The first installation is the processor-state record and the second the memory reservation.
    // The counter moves only on a name match, because && skips its right side otherwise.
    if (c == "InstallConfigurationTable" && ++installs == 2)
      break;
  }
  return pools;
}

TEST(Entry, FailedHandOverFreesALoadedTreeFileOnce) {
  boot_fixture f;
  f.publish_tree();
  // Created after the firmware and filled before the boot, so that the stub can find the file when
  // it opens the volume.
  sim::Volume volume;
  std::vector<uint8_t> board(256);
  fdt_create_empty_tree(board.data(), board.size());
  volume.add_file(u"board.dtb", board);
  const EFI_GUID global = EFI_GLOBAL_VARIABLE;
  // The file is loaded only with secure boot off, so the variable has to say so.
  f.fw.variables().set(u"SecureBoot", global, 6, {0});
  f.fw.set_load_options(u"dtb=board.dtb");
  f.fw.fail_call("ExitBootServices", 1, EFI_DEVICE_ERROR);
  boot_outcome b = run_boot(f.fw);
  EXPECT_EQ(b.status, EFI_LOAD_ERROR);
  EXPECT_TRUE(has(b.console, "EFI stub: Using DTB from command line\n")) << b.console;
  // Neither the kernel's region, nor the new tree, nor the loaded file may keep its pages; the
  // empty error list checks that none of them was freed a second time.
  EXPECT_EQ(f.fw.memory().allocated_page_count(), 0u);
  EXPECT_TRUE(f.fw.errors().empty()) << f.fw.errors().front();
}

TEST(Entry, MemreserveFailuresAreReportedAndTheBootGoesOn) {
  {
    // Finished before the fixture under test is built, since both reset the global cpu_regs.
    unsigned n = memreserve_pool_call();
    boot_fixture f;
    f.fw.fail_call("AllocatePool", n, EFI_OUT_OF_RESOURCES);
    boot_outcome b = run_boot(f.fw);
    ASSERT_TRUE(b.entered) << b.console;
    EXPECT_TRUE(has(b.console, "EFI stub: ERROR: Failed to allocate memreserve entry!\n"))
        << b.console;
    EXPECT_EQ(f.fw.config_tables().find(memreserve_guid), nullptr);
  }
  {
    boot_fixture f;
    // Installation 1 is the processor-state record, so number 2 hits the memory reservation.
    f.fw.fail_call("InstallConfigurationTable", 2, EFI_OUT_OF_RESOURCES);
    boot_outcome b = run_boot(f.fw);
    ASSERT_TRUE(b.entered) << b.console;
    EXPECT_TRUE(has(b.console, "EFI stub: ERROR: Failed to install memreserve config table!\n"));
  }
}

TEST(Entry, LoadedImageAndCommandLineFailures) {
  {
    boot_fixture f;
    // The status of the failed call is returned unchanged.
    f.fw.fail_call("HandleProtocol", 1, EFI_UNSUPPORTED);
    boot_outcome b = run_boot(f.fw);
    EXPECT_EQ(b.status, EFI_UNSUPPORTED);
    EXPECT_TRUE(has(b.console, "EFI stub: ERROR: Failed to get loaded image protocol\n"));
  }
  {
    boot_fixture f;
    f.fw.fail_call("AllocatePool", 2, EFI_OUT_OF_RESOURCES);  // the command line's buffer
    boot_outcome b = run_boot(f.fw);
    EXPECT_EQ(b.status, EFI_OUT_OF_RESOURCES);
    EXPECT_TRUE(
        has(b.console, "EFI stub: ERROR: getting command line via LOADED_IMAGE_PROTOCOL\n"));
    EXPECT_EQ(f.fw.memory().pool_count(), 1u) << "the processor-state record stays";
  }
}

TEST(Entry, KernelLargerThan32MiBGetsALargerRegion) {
  // 34495228 + 240380 = 34735608 bytes, more than the 33554432 of the usual 32 MiB region.
  test_image_facts big(34495228, 240380);
  sim::Firmware fw(boot_firmware_options(64));
  // boot_fixture would bring its own default image facts, so this test builds the parts by hand
  // and has to reset the registers itself.
  cpu_regs = fake_cpu_regs{};
  boot_outcome b = run_boot(fw);
  ASSERT_TRUE(b.entered) << b.console;
  // Stays 0 when no run starts 0x5000 below the image, and the comparison at the end then fails.
  UINT64 region_end = 0;
  for (const sim::PageRun &run : fw.memory().allocated_pages())
    if (run.address == b.dest - 0x5000)
      region_end = run.address + run.pages * 4096;
  // The region has to cover both sizes counted from the destination, not from its own start.
  EXPECT_GE(region_end, b.dest + 34495228 + 240380);
}

}  // namespace
