// The simulated console's output as UTF-8 with each CR LF read as LF.
#pragma once
#include <string>

#include "tests/firmware/sim_firmware.h"

inline std::string console_text(sim::Firmware &fw) {
  std::string s = fw.console().output_utf8(), out;
  for (size_t i = 0; i < s.size(); i++)
    if (!(s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n'))
      out.push_back(s[i]);
  return out;
}
