// install_tpm_log_table against a simulated TCG2 protocol whose log lies in firmware memory.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "tests/firmware/sim_firmware.h"
#include "tests/uefi/console_text.h"
#include "tests/firmware/sim_tcg2.h"
#include "tests/uefi/tables/tpm_log_builder.h"
#include "uefi/system_table.h"
#include "uefi/tables/tpm_log.h"

namespace {

const EFI_GUID record_guid = TPM_LOG_CONFIG_TABLE_GUID;
const EFI_GUID final_guid = EFI_TCG2_FINAL_EVENTS_TABLE_GUID;
const std::vector<std::pair<uint16_t, uint16_t>> SHA256 = {{0x000b, 32}};
constexpr UINT64 LOG_OFFSET = 0x100000, TABLE_OFFSET = 0x110000;

class TpmLog : public ::testing::Test {
protected:
  sim::Firmware fw;
  sim::Tcg2 tcg2;

  TpmLog() {
    system_table_ptr = fw.system_table();
    // Conventional memory, then two firmware areas: the log's and the final table's.
    fw.memory().shape({sim::arena_range(EfiConventionalMemory, 0, 0x100),
                       sim::arena_range(EfiBootServicesData, LOG_OFFSET, 0x10),
                       sim::arena_range(EfiACPIReclaimMemory, TABLE_OFFSET, 0x1)});
  }
  UINT64 place(UINT64 offset, const std::vector<uint8_t> &bytes, size_t at_end_of_range = 0) {
    UINT64 a = fw.memory().address(offset) + at_end_of_range;
    memcpy(fw.memory().pointer(a), bytes.data(), bytes.size());
    return a;
  }
  const uint8_t *record() { return (const uint8_t *)fw.config_tables().find(record_guid); }
  static uint32_t u32_at(const uint8_t *p) {
    uint32_t v;
    memcpy(&v, p, 4);
    return v;
  }
};

TEST_F(TpmLog, LegacyLogOnly) {
  tpm_log_builder b;
  b.pcr_event(8, 3);
  size_t last = b.size();
  b.pcr_event(8, 5);
  UINT64 a = place(LOG_OFFSET, b.bytes);
  tcg2.set_log(EFI_TCG2_EVENT_LOG_FORMAT_TCG_1_2, EFI_SUCCESS, a, a + last);
  install_tpm_log_table();
  const uint8_t *r = record();
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(u32_at(r), b.size());
  EXPECT_EQ(u32_at(r + 4), 0u);
  EXPECT_EQ(r[8], 1);
  EXPECT_EQ(memcmp(r + 9, b.bytes.data(), b.size()), 0);
  EXPECT_EQ(r[9 + b.size()] | r[10 + b.size()] | r[11 + b.size()], 0);
  const sim::PoolBlock *block = fw.memory().find_pool(r);
  EXPECT_EQ(block->size, b.size() + 12);
  EXPECT_EQ(block->type, (UINT32)EfiACPIReclaimMemory);
  EXPECT_EQ(tcg2.requests(), (std::vector<UINT32>{2, 1}));
}

TEST_F(TpmLog, AgileLogWithFinalEvents) {
  tpm_log_builder b;
  b.spec_id_event(SHA256);
  size_t last = b.size();
  b.agile_event(13, SHA256, 6);
  UINT64 a = place(LOG_OFFSET, b.bytes);
  tpm_log_builder t;
  t.u64(1), t.u64(3);
  t.agile_event(13, SHA256, 1);
  t.agile_event(13, SHA256, 2);
  t.agile_event(13, {{0x0099, 32}}, 2);  // unknown algorithm: ends the count
  place(TABLE_OFFSET, t.bytes);
  fw.config_tables().install(final_guid, fw.memory().pointer(fw.memory().address(TABLE_OFFSET)));
  fw.publish_config_tables();
  tcg2.set_log(EFI_TCG2_EVENT_LOG_FORMAT_TCG_2, EFI_SUCCESS, a, a + last);
  install_tpm_log_table();
  const uint8_t *r = record();
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(u32_at(r), b.size());
  EXPECT_EQ(u32_at(r + 4), (12u + 34 + 4 + 1) + (12u + 34 + 4 + 2));
  EXPECT_EQ(r[8], 2);
  EXPECT_EQ(tcg2.requests(), (std::vector<UINT32>{2}));
}

TEST_F(TpmLog, LastEntryZeroGivesAHeaderOnlyRecord) {
  tpm_log_builder b;
  b.pcr_event(8, 3);
  UINT64 a = place(LOG_OFFSET, b.bytes);
  tcg2.set_log(EFI_TCG2_EVENT_LOG_FORMAT_TCG_2, EFI_SUCCESS, a, 0);
  install_tpm_log_table();
  ASSERT_NE(record(), nullptr);
  EXPECT_EQ(fw.memory().find_pool(record())->size, 12u);
  EXPECT_EQ(u32_at(record()), 0u);
}

TEST_F(TpmLog, LastEventReachingPastTheFirmwareAreaIsLeftOut) {
  tpm_log_builder b;
  b.spec_id_event(SHA256);
  size_t last = b.size();
  b.agile_event(13, SHA256, 6);
  // The log ends exactly where its firmware area ends; the last event claims more data.
  size_t area = 0x10 * 4096;
  UINT64 a = place(LOG_OFFSET, b.bytes, area - b.size());
  uint32_t big = 100;
  memcpy(fw.memory().pointer(a + b.size() - 6 - 4), &big, 4);
  tcg2.set_log(EFI_TCG2_EVENT_LOG_FORMAT_TCG_2, EFI_SUCCESS, a, a + last);
  install_tpm_log_table();
  ASSERT_NE(record(), nullptr);
  EXPECT_EQ(u32_at(record()), last);
}

struct quiet_row {
  const char *what;
  EFI_STATUS agile, legacy;
  bool log_in_map;
  const char *service;
  unsigned nth;  // the record's pool is the second one: the memory map comes first
  const char *message;
  bool installed;
};

TEST_F(TpmLog, OutcomesThatInstallNothing) {
  const quiet_row rows[] = {
      {"no log in either format", EFI_UNSUPPORTED, EFI_UNSUPPORTED, true, nullptr, 0, "", false},
      {"log outside the memory map", EFI_SUCCESS, EFI_SUCCESS, false, nullptr, 0, "", false},
      {"no pool", EFI_SUCCESS, EFI_SUCCESS, true, "AllocatePool", 2,
       "EFI stub: ERROR: Unable to allocate memory for event log\n", false},
      {"install fails", EFI_SUCCESS, EFI_SUCCESS, true, "InstallConfigurationTable", 1, "", false},
      {"agile refused, legacy works", EFI_UNSUPPORTED, EFI_SUCCESS, true, nullptr, 0, "", true},
  };
  tpm_log_builder b;
  b.pcr_event(8, 3);
  for (const quiet_row &r : rows) {
    UINT64 a = r.log_in_map ? place(LOG_OFFSET, b.bytes) : 0x7ff00000u;
    tcg2.set_log(EFI_TCG2_EVENT_LOG_FORMAT_TCG_2, r.agile, a, a);
    tcg2.set_log(EFI_TCG2_EVENT_LOG_FORMAT_TCG_1_2, r.legacy, a, a);
    if (r.service)
      fw.fail_call(r.service, r.nth, EFI_OUT_OF_RESOURCES);
    fw.console().clear();
    install_tpm_log_table();
    EXPECT_EQ(record() != nullptr, r.installed) << r.what;
    EXPECT_EQ(fw.memory().pool_count(), r.installed ? 1u : 0u) << r.what;
    EXPECT_EQ(console_text(fw), r.message) << r.what;
    if (record()) {
      fw.memory().free_pool((void *)record());
      fw.config_tables().install(record_guid, nullptr);
    }
  }
  EXPECT_TRUE(fw.errors().empty());
}

TEST(TpmLogAbsent, NoProtocolDoesNothing) {
  sim::Firmware fw;
  system_table_ptr = fw.system_table();
  install_tpm_log_table();
  EXPECT_EQ(fw.config_tables().size(), 0u);
  EXPECT_EQ(fw.call_count("AllocatePool"), 0u);
}

}  // namespace
