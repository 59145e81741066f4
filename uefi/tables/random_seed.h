// The random-seed configuration table: 32 fresh bytes plus any seed left by an earlier stage.
#pragma once
#include "efi.h"

enum : uint32_t {
  SEED_FRESH_BYTES = 32,
  SEED_CARRY_MAX = 512,
};

// The table handed to the kernel, little-endian and packed.
struct __attribute__((packed)) random_seed_record {
  uint32_t seed_size;  // bytes that follow: the fresh ones, then the carried ones
  uint8_t seed_bytes[];
};
static_assert(sizeof(random_seed_record) == 4, "seed bytes follow the size word");

// Installs 32 fresh bytes followed by the seed an earlier stage left under the same GUID.
EFI_STATUS install_seed_table();
