// The secure-boot state from "SecureBoot", "SetupMode" and the shim's "MokSBStateRT".
#include <gtest/gtest.h>

#include <vector>

#include "tests/firmware/sim_firmware.h"
#include "tests/uefi/console_text.h"
#include "uefi/system_table.h"
#include "uefi/tables/secure_boot.h"

namespace {

const EFI_GUID global = EFI_GLOBAL_VARIABLE;
const EFI_GUID shim = MOK_VARIABLE_GUID;
// They differ in bit 0, the non-volatile attribute, which decides whether the shim's variable
// counts.
constexpr UINT32 NV_BS_RT = 7, BS_RT = 6;

struct variable {
  bool present;
  std::vector<uint8_t> data;
  UINT32 attributes;
};
const variable ABSENT = {false, {}, 0};
// A well-formed variable of one byte; rows that need a wrong length spell the data out.
variable byte(uint8_t v, UINT32 attributes = NV_BS_RT) { return {true, {v}, attributes}; }

struct matrix_row {
  const char *what;
  variable secure_boot, setup_mode, mok;
  // SecureBoot is read first, so failing the first GetVariable hits that variable and not the
  // others.
  EFI_STATUS secure_boot_read;  // injected failure of the first GetVariable, or 0
  int state;
  const char *message;
};

// A missing SecureBoot means off, while another read error or a wrong length means unknown. With
// SecureBoot on, a readable nonzero SetupMode turns the state off; an unreadable one is ignored
// and the shim's variable decides. That one turns it off only as a single byte of value 1 without
// the non-volatile attribute: byte(1, BS_RT) gives off, byte(1, NV_BS_RT) and byte(2, BS_RT) leave
// it on.
TEST(SecureBoot, VariableMatrix) {
  const char *on = "EFI stub: UEFI Secure Boot is enabled.\n";
  const matrix_row rows[] = {
      {"absent", ABSENT, ABSENT, ABSENT, 0, SECURE_BOOT_STATE_OFF, ""},
      {"two bytes long",
       {true, {1, 0}, NV_BS_RT},
       ABSENT,
       ABSENT,
       0,
       SECURE_BOOT_STATE_UNKNOWN,
       "EFI stub: ERROR: Could not determine UEFI Secure Boot status.\n"},
      {"read error", byte(1), ABSENT, ABSENT, EFI_DEVICE_ERROR, SECURE_BOOT_STATE_UNKNOWN,
       "EFI stub: ERROR: Could not determine UEFI Secure Boot status.\n"},
      {"off, setup mode 0", byte(0), byte(0), ABSENT, 0, SECURE_BOOT_STATE_OFF, ""},
      {"off, setup mode 1", byte(0), byte(1), ABSENT, 0, SECURE_BOOT_STATE_OFF, ""},
      {"on in setup mode", byte(1), byte(1), ABSENT, 0, SECURE_BOOT_STATE_OFF, ""},
      {"setup mode unreadable, shim off",
       byte(1),
       {true, {1, 1}, NV_BS_RT},
       byte(1, BS_RT),
       0,
       SECURE_BOOT_STATE_OFF,
       ""},
      {"setup mode unreadable, no shim", byte(1), ABSENT, ABSENT, 0, SECURE_BOOT_STATE_ON, on},
      {"shim volatile 1", byte(1), byte(0), byte(1, BS_RT), 0, SECURE_BOOT_STATE_OFF, ""},
      {"shim non-volatile 1", byte(1), byte(0), byte(1, NV_BS_RT), 0, SECURE_BOOT_STATE_ON, on},
      {"shim volatile 2", byte(1), byte(0), byte(2, BS_RT), 0, SECURE_BOOT_STATE_ON, on},
      {"shim absent", byte(1), byte(0), ABSENT, 0, SECURE_BOOT_STATE_ON, on},
      {"shim two bytes", byte(1), byte(0), {true, {1, 0}, BS_RT}, 0, SECURE_BOOT_STATE_ON, on},
      {"any nonzero byte counts as on", byte(0x80), byte(0), ABSENT, 0, SECURE_BOOT_STATE_ON, on},
  };
  for (const matrix_row &r : rows) {
    // A new firmware for each row, so no variable or console text carries over.
    sim::Firmware fw;
    system_table_ptr = fw.system_table();
    if (r.secure_boot.present)
      fw.variables().set(u"SecureBoot", global, r.secure_boot.attributes, r.secure_boot.data);
    if (r.setup_mode.present)
      fw.variables().set(u"SetupMode", global, r.setup_mode.attributes, r.setup_mode.data);
    if (r.mok.present)
      fw.variables().set(u"MokSBStateRT", shim, r.mok.attributes, r.mok.data);
    if (r.secure_boot_read)
      fw.fail_call("GetVariable", 1, r.secure_boot_read);
    EXPECT_EQ(query_secure_boot_state(), r.state) << r.what;
    EXPECT_EQ(console_text(fw), r.message) << r.what;
  }
}

// Counts the reads instead of checking the state. The shim's variable is read only while the
// answer is still open: SecureBoot 1 with SetupMode 1 is settled after two reads, SecureBoot 1
// with SetupMode 0 needs the third. That variable is absent here, and the attempt counts all the
// same.
TEST(SecureBoot, ReadsOnlyWhatTheDecisionNeeds) {
  struct row {
    variable secure_boot, setup_mode;
    unsigned reads;
  } rows[] = {
      {ABSENT, ABSENT, 1},    // SecureBoot only
      {byte(0), byte(0), 2},  // SetupMode is read even when SecureBoot is 0
      {byte(1), byte(1), 2},
      {byte(1), byte(0), 3},  // then MokSBStateRT
  };
  for (const row &r : rows) {
    sim::Firmware fw;
    system_table_ptr = fw.system_table();
    if (r.secure_boot.present)
      fw.variables().set(u"SecureBoot", global, NV_BS_RT, r.secure_boot.data);
    if (r.setup_mode.present)
      fw.variables().set(u"SetupMode", global, NV_BS_RT, r.setup_mode.data);
    // The state is covered by the matrix above; only the calls matter here.
    query_secure_boot_state();
    EXPECT_EQ(fw.call_count("GetVariable"), r.reads);
  }
}

}  // namespace
