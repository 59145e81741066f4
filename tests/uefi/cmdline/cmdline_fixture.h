// A simulated firmware behind system_table_ptr, and the option state at its start values.
#pragma once

#include <gtest/gtest.h>

#include "tests/firmware/sim_firmware.h"
#include "tests/uefi/cmdline/video_request_spy.h"
#include "uefi/cmdline/cmdline.h"
#include "uefi/console/console.h"
#include "uefi/system_table.h"

class CmdlineTest : public ::testing::Test {
protected:
  CmdlineTest() {
    // Members are built before this body runs, so fw is ready although it is declared last.
    system_table_ptr = fw.system_table();
    reset_options();
  }
  ~CmdlineTest() override {
    // The streamed front() is evaluated only when the expectation fails, which means errors() has
    // an element. Checking here covers every test in the fixture.
    EXPECT_TRUE(fw.errors().empty()) << fw.errors().front();
    system_table_ptr = nullptr;
  }
  static void reset_options() {
    message_threshold = MESSAGE_THRESHOLD_DEFAULT;
    opt_noinitrd = opt_nochunk = opt_novamap = opt_disable_early_pci_dma = 0;
    video_request_texts.clear();
  }

  sim::Firmware fw;
};
