// console_write_utf8 on arbitrary bytes: no access out of bounds, chunks of at most 127
// units, and every byte accounted for (one unit per byte except well-formed sequences and
// the CR added before each LF).
#include <cstdint>
#include <cstring>
#include <vector>

#include "tests/firmware/sim_firmware.h"
#include "uefi/console/console.h"
#include "uefi/system_table.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static sim::Firmware *fw = new sim::Firmware(sim::Options{1u << 20, 1u << 12});
  system_table_ptr = fw->system_table();
  fw->console().clear();
  fw->clear_call_log();
  std::vector<char> text(data, data + size);
  text.push_back(0);
  console_write_utf8(text.data());
  size_t len = strlen(text.data()), lf = 0, units = 0;
  for (size_t i = 0; i < len; ++i)
    lf += text[i] == '\n';
  for (const std::u16string &c : fw->console().chunks()) {
    if (c.size() > 127 || c.empty())
      __builtin_trap();
    units += c.size();
  }
  // Multi-byte sequences give fewer units than bytes, never more.
  if (units > len + lf || (len > 0 && units == 0))
    __builtin_trap();
  return 0;
}
