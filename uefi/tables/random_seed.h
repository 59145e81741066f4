// The random-seed configuration table: 32 fresh bytes plus any seed left by an earlier stage.
#pragma once
#include "efi.h"

enum : uint32_t {
  SEED_FRESH_BYTES = 32,
  SEED_CARRY_MAX = 512,
};

// Layout: u32 seed_size, then seed_size bytes (fresh ones first, then the carried ones).
EFI_STATUS install_seed_table(void);
