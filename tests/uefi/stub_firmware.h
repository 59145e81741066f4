// The simulated firmware installed as the stub's system table for the length of a test.
#pragma once
#include <string>

#include "tests/firmware/sim_firmware.h"
#include "uefi/system_table.h"

struct stub_firmware : sim::Firmware {
  stub_firmware() { system_table_ptr = system_table(); }
  ~stub_firmware() { system_table_ptr = nullptr; }

  // The console's output as ASCII with the carriage returns dropped.
  std::string console_text() {
    std::string out;
    for (char16_t c : console().output())
      if (c != u'\r')
        out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    return out;
  }
};
