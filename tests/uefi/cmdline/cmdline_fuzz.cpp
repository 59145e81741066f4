// Load options on arbitrary UTF-16 (any byte size, odd ones too) through
// load_options_to_cmdline and apply_command_line_options, and arbitrary bytes straight into
// apply_command_line_options: no access out of bounds, a command line of at most 1023
// bytes that ends within its pool buffer, and the scan's copy always freed.
#include <cstdint>
#include <cstring>
#include <vector>

#include "tests/firmware/sim_firmware.h"
#include "uefi/cmdline/cmdline.h"
#include "uefi/console/console.h"
#include "uefi/system_table.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static sim::Firmware *fw = new sim::Firmware(sim::Options{1u << 20, 1u << 12});
  system_table_ptr = fw->system_table();
  fw->console().clear();
  fw->clear_call_log();
  message_threshold = MESSAGE_THRESHOLD_DEFAULT;
  if (size == 0)
    return 0;
  size_t pool = fw->memory().pool_count();
  if (data[0] & 1) {
    std::vector<char> line(data + 1, data + size);
    line.push_back(0);
    if (apply_command_line_options(line.data()) != EFI_SUCCESS)
      __builtin_trap();
  } else {
    fw->set_load_options_bytes(data + 1, size - 1);
    int n = -1;
    char *cmdline = load_options_to_cmdline(&fw->loaded_image(), &n);
    if (!cmdline)
      __builtin_trap();
    const sim::PoolBlock *b = fw->memory().find_pool(cmdline);
    if (!b || n < 1 || n > 1024 || b->size != (size_t)n)
      __builtin_trap();
    if (memchr(cmdline, 0, n) == nullptr)  // NUL-terminated inside the buffer
      __builtin_trap();
    if (apply_command_line_options(cmdline) != EFI_SUCCESS)
      __builtin_trap();
    fw->boot_services()->FreePool(cmdline);
  }
  if (fw->memory().pool_count() != pool || !fw->errors().empty())
    __builtin_trap();
  return 0;
}
