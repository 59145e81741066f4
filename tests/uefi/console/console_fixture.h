// A simulated firmware in place behind system_table_ptr, and the log threshold reset.
#pragma once

#include <gtest/gtest.h>

#include "tests/firmware/sim_firmware.h"
#include "uefi/console/console.h"
#include "uefi/system_table.h"

class ConsoleTest : public ::testing::Test {
protected:
  ConsoleTest() {
    system_table_ptr = fw.system_table();
    message_threshold = MESSAGE_THRESHOLD_DEFAULT;
  }
  ~ConsoleTest() override {
    EXPECT_TRUE(fw.errors().empty()) << fw.errors().front();
    system_table_ptr = nullptr;
  }
  std::u16string out() { return fw.console().output(); }

  sim::Firmware fw;
};
