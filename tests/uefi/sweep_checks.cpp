/*
 * Spreads a clean boot's call log into fault scenarios and, after a boot that stopped, judges the
 * console text and the pool blocks the firmware still holds. A block is stray unless an installed
 * configuration table points at it or it has the shape of a memreserve record. Callers compare
 * that count with the allowance for the final map, which is one block as soon as ExitBootServices
 * was called, whether or not it succeeded.
 */
#include "tests/uefi/sweep_checks.h"
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>

namespace {

const char *const stop_messages[] = {
    "ERROR: allocate_pool() failed\n",
    "ERROR: install_configuration_table() failed\n",
    "ERROR: Failed to get loaded image protocol\n",
    "ERROR: getting command line via LOADED_IMAGE_PROTOCOL\n",
    "ERROR: Failed to parse options\n",
    "ERROR: Failed to relocate kernel\n",
    "ERROR: Failed to load device tree!\n",
    "ERROR: Failed to update FDT and exit boot services\n",
};

bool is_table_record(sim::Firmware &fw, const void *p) {
  for (const EFI_CONFIGURATION_TABLE &t : fw.config_tables().entries())
    if (t.VendorTable == p)
      return true;
  return false;
}

// Goes by shape, not address: a 16-byte block with one nonzero byte counts as stray.
bool is_memreserve_record(const sim::PoolBlock &b) {
  static const UINT8 zero[16] = {};
  return b.size == 16 && std::memcmp(b.pointer, zero, 16) == 0;
}

}  // namespace

bool shows_stop_message(const std::string &console) {
  return std::any_of(std::begin(stop_messages), std::end(stop_messages),
                     [&](const char *m) { return console.find(m) != std::string::npos; });
}

unsigned stray_pool_blocks(sim::Firmware &fw) {
  unsigned n = 0;
  for (const sim::PoolBlock &blk : fw.memory().pool_blocks())
    if (!is_table_record(fw, blk.pointer) && !is_memreserve_record(blk))
      n++;
  return n;
}

unsigned final_map_blocks(sim::Firmware &fw) {
  return fw.call_count("ExitBootServices") > 0 ? 1 : 0;
}

std::vector<sweep_fault> sweep_faults(const std::vector<std::string> &calls,
                                      std::initializer_list<EFI_STATUS> statuses) {
  std::vector<sweep_fault> faults;
  for (size_t k = 0; k < calls.size(); k++) {
    // Occurrences of this name up to and including entry k, the 1-based number that fail_call
    // takes: in a log A, B, A the third entry gives 2.
    unsigned nth =
        static_cast<unsigned>(std::count(calls.begin(), calls.begin() + k + 1, calls[k]));
    for (EFI_STATUS status : statuses) {
      char what[128];
      snprintf(what, sizeof(what), "call %zu (%s #%u) failing with 0x%llx", k + 1, calls[k].c_str(),
               nth, static_cast<unsigned long long>(status));
      faults.push_back({calls[k], nth, status, what});
    }
  }
  return faults;
}
