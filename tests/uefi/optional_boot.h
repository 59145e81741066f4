// A simulated firmware that offers every optional step something to do: a volume with a
// "dtb=" file, an initrd loader, a graphics adapter, an RNG, a TCG2 log, PCI devices and a
// seed left by an earlier stage.
#pragma once
#include <memory>
#include <vector>

#include "tests/firmware/sim_files.h"
#include "tests/firmware/sim_firmware.h"
#include "tests/firmware/sim_graphics.h"
#include "tests/firmware/sim_load_file2.h"
#include "tests/firmware/sim_pci.h"
#include "tests/firmware/sim_rng.h"
#include "tests/firmware/sim_tcg2.h"
#include "tests/uefi/boot_harness.h"
#include "tests/uefi/fake_cpu_regs.h"
#include "tests/uefi/test_image_facts.h"

struct optional_boot {
  test_image_facts facts;
  sim::Firmware fw{boot_firmware_options()};
  std::vector<UINT8> fw_tree = std::vector<UINT8>(512);
  std::vector<UINT8> file_tree = std::vector<UINT8>(1024);
  std::vector<UINT8> initrd = std::vector<UINT8>(5000);
  std::unique_ptr<sim::Volume> volume;
  std::unique_ptr<sim::InitrdLoader> loader;
  std::unique_ptr<sim::GraphicsAdapter> gop;
  std::unique_ptr<sim::Rng> rng;
  std::unique_ptr<sim::Tcg2> tcg2;
  std::vector<std::unique_ptr<sim::PciDevice>> pci;
  UINT8 *previous_seed = nullptr;
  size_t tpm_log_bytes = 0;

  // secure_boot: the "SecureBoot" byte (absent when negative).
  explicit optional_boot(int secure_boot = 0);
};

constexpr UINT64 TPM_AREA_OFFSET = 0x100000;  // firmware memory in the arena
