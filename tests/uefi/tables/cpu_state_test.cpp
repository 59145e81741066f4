// record_cpu_state_and_check_lpae and record_cpu_state_at_handover.
#include "tests/uefi/fake_cpu_regs.h"
#include "tests/uefi/stub_firmware.h"
#include "uefi/tables/cpu_state.h"
#include <gtest/gtest.h>

namespace {

const EFI_GUID cpu_guid = CPU_STATE_CONFIG_TABLE_GUID;

// The two control registers of a row differ in bit 0, the MMU enable bit, so reading the wrong one
// shows up both in the message and in the recorded word.
struct mode_row {
  uint32_t cpsr;
  uint32_t sctlr, hsctlr;
  const char *message;
  uint32_t control;  // word 1
};

// HYP mode selects HSCTLR, the other modes SCTLR. In the first row bit 0 of 0x30c5183d is set,
// hence "enabled", although SCTLR ends in a clear bit. The last row has mode bits that are neither
// HYP nor SVC and is still reported as SVC.
TEST(CpuStateAtEntry, ReportsModeAndMmuAndRecordsTheControlRegister) {
  const mode_row rows[] = {
      {0x600001da, 0x00c50878, 0x30c5183d, "EFI stub: Entering in HYP mode with MMU enabled\n",
       0x30c5183d},
      {0x600001da, 0x00c50879, 0x30c51838, "EFI stub: Entering in HYP mode with MMU disabled\n",
       0x30c51838},
      {0x600001d3, 0x00c50879, 0x30c51838, "EFI stub: Entering in SVC mode with MMU enabled\n",
       0x00c50879},
      {0x600001df, 0x00c50878, 0x30c5183d, "EFI stub: Entering in SVC mode with MMU disabled\n",
       0x00c50878},
  };
  for (const mode_row &row : rows) {
    stub_firmware fw;
    // The fake registers are a global that outlives the row, so they go back to their defaults
    // first.
    cpu_regs = fake_cpu_regs{};
    cpu_regs.cpsr = row.cpsr;
    cpu_regs.sctlr = row.sctlr;
    cpu_regs.hsctlr = row.hsctlr;
    ASSERT_EQ(record_cpu_state_and_check_lpae(), EFI_SUCCESS);
    EXPECT_EQ(fw.console_text(), row.message);
    auto *record = static_cast<cpu_state_record *>(fw.config_tables().find(cpu_guid));
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record, cpu_state_ptr);
    EXPECT_EQ(record->psr_at_entry, row.cpsr);
    EXPECT_EQ(record->sctlr_at_entry, row.control);
    // One block holds the whole record: the status and control words of entry and those of
    // handover.
    EXPECT_EQ(fw.memory().pool_sizes(), std::vector<UINTN>{16});
  }
}

TEST(CpuStateAtEntry, LpaeAcceptsOnlyVmsaFiveToSeven) {
  for (uint32_t vmsa = 0; vmsa < 16; vmsa++) {
    stub_firmware fw;
    cpu_regs = fake_cpu_regs{};
    // Only the low four bits vary; the nonzero fields above them make a check that forgets to mask
    // fail, as 5 arrives as 0x10201105.
    cpu_regs.id_mmfr0 = 0x10201100 | vmsa;
    EFI_STATUS status = record_cpu_state_and_check_lpae();
    bool accepted = vmsa >= 5 && vmsa <= 7;
    EXPECT_EQ(status, accepted ? EFI_SUCCESS : EFI_UNSUPPORTED) << vmsa;
    if (accepted)
      continue;
    EXPECT_NE(fw.console_text().find("ERROR: This LPAE kernel is not supported by your CPU\n"),
              std::string::npos);
    // The table is removed before its record is freed: nothing points at freed pool.
    EXPECT_EQ(fw.config_tables().find(cpu_guid), nullptr);
    // The first call installs the record, the second takes it out again.
    EXPECT_EQ(fw.call_count("InstallConfigurationTable"), 2u);
    EXPECT_EQ(fw.memory().pool_count(), 0u);
  }
}

TEST(CpuStateAtEntry, Failures) {
  {
    stub_firmware fw;
    cpu_regs = fake_cpu_regs{};
    fw.fail_call("AllocatePool", 1, EFI_OUT_OF_RESOURCES);
    EXPECT_EQ(record_cpu_state_and_check_lpae(), EFI_OUT_OF_RESOURCES);
    // The mode line comes first because it is printed before the record is allocated.
    EXPECT_EQ(fw.console_text(), "EFI stub: Entering in SVC mode with MMU enabled\nEFI stub: "
                                 "ERROR: allocate_pool() failed\n");
    EXPECT_EQ(fw.call_count("InstallConfigurationTable"), 0u);
  }
  {
    stub_firmware fw;
    fw.fail_call("InstallConfigurationTable", 1, EFI_OUT_OF_RESOURCES);
    EXPECT_EQ(record_cpu_state_and_check_lpae(), EFI_OUT_OF_RESOURCES);
    EXPECT_NE(fw.console_text().find("ERROR: install_configuration_table() failed\n"),
              std::string::npos);
    // A record that could not be installed is freed again, not left behind.
    EXPECT_EQ(fw.memory().pool_count(), 0u);
  }
}

TEST(CpuStateAtHandover, RecordsTheRegistersAsTheyAreThen) {
  stub_firmware fw;
  cpu_regs = fake_cpu_regs{};
  ASSERT_EQ(record_cpu_state_and_check_lpae(), EFI_SUCCESS);
  cpu_regs.cpsr = 0x200001d3;
  cpu_regs.sctlr = 0x00c50878;
  // Taken after the entry step, whose allocation and installation are in the log already; the two
  // handover calls below must add nothing to it.
  size_t calls = fw.call_log().size();
  record_cpu_state_at_handover();
  EXPECT_EQ(cpu_state_ptr->psr_at_handover, 0x200001d3u);
  EXPECT_EQ(cpu_state_ptr->sctlr_at_handover, 0x00c50878u);
  // Now in HYP mode: the second call overwrites the first one's values and takes HSCTLR, so the
  // register is chosen by the mode at that moment and not by the one seen at entry.
  cpu_regs.cpsr = 0x200001da;
  record_cpu_state_at_handover();
  EXPECT_EQ(cpu_state_ptr->sctlr_at_handover, cpu_regs.hsctlr);
  EXPECT_EQ(fw.call_log().size(), calls) << "no firmware call";
}

}  // namespace
