// PCI quiescing: which devices are disconnected and which bridges lose bus mastering.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "tests/firmware/sim_firmware.h"
#include "tests/uefi/console_text.h"
#include "tests/firmware/sim_pci.h"
#include "uefi/system_table.h"
#include "uefi/tree/pci_quiesce.h"

namespace {

struct device_row {
  UINTN bus;
  UINT16 class_word;
  UINT16 command;
  bool fail_write;
  bool disconnected;
  UINT16 command_after;
};

class PciQuiesce : public ::testing::Test {
protected:
  sim::Firmware fw;
  PciQuiesce() { system_table_ptr = fw.system_table(); }
  std::string out() { return console_text(fw); }
};

TEST_F(PciQuiesce, PassesOverDevices) {
  const device_row rows[] = {
      {0, 0x0200, 0x0007, false, false, 0x0007},  // bus 0: never disconnected
      {0, 0x0604, 0x0007, false, false, 0x0003},  // bridge on bus 0: mastering off
      {1, 0x0300, 0x0007, false, false, 0x0007},  // VGA off bus 0 stays connected
      {1, 0x0302, 0x0007, false, true, 0x0007},   // other display classes do not
      {1, 0x0380, 0x0007, false, true, 0x0007},
      {2, 0x0604, 0x0006, false, true, 0x0002},  // bridge off bus 0: both passes
      {2, 0x0604, 0x0003, false, true, 0x0003},  // mastering already off: not written
      {3, 0x0604, 0x0004, true, true, 0x0004},   // failed write: reported, others go on
      {3, 0x0604, 0x0005, false, true, 0x0001},
  };
  std::vector<std::unique_ptr<sim::PciDevice>> devices;
  for (const device_row &r : rows) {
    devices.push_back(std::make_unique<sim::PciDevice>(r.bus, r.class_word, r.command));
    if (r.fail_write)
      devices.back()->fail_writes(EFI_DEVICE_ERROR);
  }
  quiesce_pci_bus_masters();
  const auto &disconnects = fw.handles().disconnects();
  for (size_t i = 0; i < devices.size(); i++) {
    bool found = false;
    for (const auto &d : disconnects)
      if (d.controller == devices[i]->handle()) {
        found = true;
        EXPECT_EQ(d.driver, nullptr);
        EXPECT_EQ(d.child, nullptr);
      }
    EXPECT_EQ(found, rows[i].disconnected) << i;
    EXPECT_EQ(devices[i]->command(), rows[i].command_after) << i;
  }
  EXPECT_EQ(devices[6]->writes(), 0u);
  EXPECT_EQ(out(), "EFI stub: ERROR: Failed to disable PCI busmastering\n");
  EXPECT_EQ(fw.memory().pool_count(), 0u);
  // Every disconnect comes before the first write.
  size_t last_disconnect = 0, first_write = SIZE_MAX;
  for (size_t i = 0; i < fw.call_log().size(); i++) {
    if (fw.call_log()[i] == "DisconnectController")
      last_disconnect = i;
    if (fw.call_log()[i] == "PciIo.Pci.Write" && first_write == SIZE_MAX)
      first_write = i;
  }
  EXPECT_LT(last_disconnect, first_write);
}

TEST_F(PciQuiesce, DeviceFailuresSkipOnlyThatDevice) {
  sim::PciDevice no_location(1, 0x0200, 7), unreadable(1, 0x0604, 7), fine(1, 0x0604, 7);
  no_location.fail_location(EFI_DEVICE_ERROR);
  unreadable.fail_reads(EFI_DEVICE_ERROR);
  quiesce_pci_bus_masters();
  ASSERT_EQ(fw.handles().disconnects().size(), 1u);
  EXPECT_EQ(fw.handles().disconnects()[0].controller, fine.handle());
  EXPECT_EQ(fine.command(), 3);
  EXPECT_EQ(unreadable.command(), 7);
  EXPECT_EQ(out(), "");
}

TEST_F(PciQuiesce, NoHandlesMeansNothing) {
  quiesce_pci_bus_masters();
  EXPECT_EQ(out(), "");
  EXPECT_EQ(fw.call_count("AllocatePool"), 0u);
}

struct call_failure_row {
  const char *service;
  unsigned nth;
  EFI_STATUS status;
  const char *message;
};

TEST_F(PciQuiesce, HandleListFailures) {
  const call_failure_row rows[] = {
      {"LocateHandle", 1, EFI_DEVICE_ERROR, "EFI stub: ERROR: Failed to locate PCI I/O handles'\n"},
      {"LocateHandle", 1, EFI_NOT_FOUND, ""},
      {"LocateHandle", 1, EFI_SUCCESS, ""},
      {"AllocatePool", 1, EFI_OUT_OF_RESOURCES,
       "EFI stub: ERROR: Failed to allocate memory for 'pci_handle'\n"},
      {"LocateHandle", 2, EFI_BUFFER_TOO_SMALL,
       "EFI stub: ERROR: Failed to locate PCI I/O handles'\n"},
  };
  sim::PciDevice bridge(1, 0x0604, 7);
  for (const call_failure_row &r : rows) {
    fw.console().clear();
    fw.fail_call(r.service, r.nth, r.status);
    quiesce_pci_bus_masters();
    EXPECT_EQ(out(), r.message) << r.service << r.nth;
    EXPECT_TRUE(fw.handles().disconnects().empty());
    EXPECT_EQ(bridge.command(), 7);
    EXPECT_EQ(fw.memory().pool_count(), 0u);
  }
}

}  // namespace
