// Whether UEFI secure boot is in force, from the firmware's and the shim's variables.
#pragma once

enum {
  SECURE_BOOT_STATE_UNKNOWN = 1,
  SECURE_BOOT_STATE_OFF = 2,
  SECURE_BOOT_STATE_ON = 3,
};

int query_secure_boot_state();
