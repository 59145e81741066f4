// What the whole-boot fault sweeps look for after a boot that returned a status: the stop
// message, and what the firmware still holds beyond what the kernel would have been left.
#pragma once
#include "tests/firmware/sim_firmware.h"
#include <initializer_list>
#include <string>
#include <vector>

// One scenario of a sweep: the nth call of that name failing with that status; `what`
// names it for failure messages.
struct sweep_fault {
  std::string call;
  unsigned nth;
  EFI_STATUS status;
  std::string what;
};

// Every call of a clean boot's call log failing in turn with each of the statuses.
std::vector<sweep_fault> sweep_faults(const std::vector<std::string> &calls,
                                      std::initializer_list<EFI_STATUS> statuses);

// Whether the console shows one of the messages with which a failed mandatory step stops
// the boot.
bool shows_stop_message(const std::string &console);

// Pool blocks still allocated that are neither an installed configuration table nor a
// memreserve record (16 zero bytes).
unsigned stray_pool_blocks(sim::Firmware &fw);

// How many of those a returned boot may hold: the final memory map, once ExitBootServices
// has been tried, stays whatever happened then.
unsigned final_map_blocks(sim::Firmware &fw);
