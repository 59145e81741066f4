// Runs the whole UEFI entry against the simulated firmware. The boot path's re-entry is
// replaced by one that records its arguments and jumps back here.
#pragma once
#include "tests/firmware/sim_firmware.h"
#include <cstdint>
#include <string>

struct boot_outcome {
  bool entered = false;   // reached the re-entry
  EFI_STATUS status = 0;  // what the entry returned otherwise
  uintptr_t dest = 0, tree = 0;
  uint32_t tree_size = 0;
  bool exited_before_entry = false;  // boot services were gone at the re-entry
  std::string console;               // with CR LF read as LF
};

// A firmware with an arena large enough for the kernel region, its tree and the stub.
sim::Options boot_firmware_options(size_t arena_mib = 48);

// Resets the stub's option state, runs uefi_entry_point once.
boot_outcome run_boot(sim::Firmware &fw);

// Puts the option globals and the message threshold back to their start values.
void reset_stub_options();
