/*
 * Builds the firmware that the optional-boot tests start from, with one constructor that fills in
 * memory, files, devices, tables, variables and the command line. The memory map is shaped first
 * because the TPM log is written into one of its ranges. The simulated devices are held by the
 * object and the firmware's tree lives in its buffer, so the object must outlive the boot. Tests
 * adjust the firmware afterwards, before they run it.
 */
#include "tests/uefi/optional_boot.h"

#include <cstring>

#include "lib/fdt/libfdt.h"
#include "tests/uefi/tables/tpm_log_builder.h"

namespace {
const EFI_GUID tree_guid = DEVICE_TREE_CONFIG_TABLE_GUID;
const EFI_GUID seed_guid = SEED_CONFIG_TABLE_GUID;
const EFI_GUID global = EFI_GLOBAL_VARIABLE;
const std::vector<std::pair<uint16_t, uint16_t>> SHA256 = {{0x000b, 32}};
}  // namespace

optional_boot::optional_boot(int secure_boot) {
  // The fake registers live outside this object, so they are reset to keep one test's boot from
  // affecting the next.
  cpu_regs = fake_cpu_regs{};
  fw.memory().shape(
      {sim::arena_range(EfiRuntimeServicesCode, 0, 16, EFI_MEMORY_RUNTIME | EFI_MEMORY_WB),
       sim::arena_range(EfiBootServicesData, TPM_AREA_OFFSET, 16),
       sim::arena_range(EfiConventionalMemory, 0x200000, (46u << 20) / 4096)});
  fdt_create_empty_tree(fw_tree.data(), fw_tree.size());
  fw.config_tables().install(tree_guid, fw_tree.data());

  fdt_create_empty_tree(file_tree.data(), file_tree.size());
  fdt_add_subnode(file_tree.data(), 0, "from-file");
  fdt_pack(file_tree.data());
  // Cut to the packed size, so the file holds the tree and no unused tail.
  file_tree.resize(fdt_totalsize(file_tree.data()));
  volume = std::make_unique<sim::Volume>();
  volume->add_file(u"boot\\board.dtb", file_tree);

  for (size_t i = 0; i < initrd.size(); i++)
    initrd[i] = (UINT8)(i * 13);
  loader = std::make_unique<sim::InitrdLoader>(initrd);
  gop = std::make_unique<sim::GraphicsAdapter>(
      std::vector<sim::GraphicsAdapter::Mode>{sim::GraphicsAdapter::rgb(640, 480),
                                              sim::GraphicsAdapter::bgr(1024, 768)},
      0, 0x80000000, true);
  rng = std::make_unique<sim::Rng>();

  tpm_log_builder log;
  log.spec_id_event(SHA256);
  // The size before the final event is that event's offset, and the log's last-entry address must
  // point at its start, not at the log's end.
  size_t last = log.size();
  log.agile_event(13, SHA256, 8);
  tpm_log_bytes = log.size();
  UINT64 at = fw.memory().address(TPM_AREA_OFFSET);
  memcpy(fw.memory().pointer(at), log.bytes.data(), log.size());
  tcg2 = std::make_unique<sim::Tcg2>();
  tcg2->set_log(EFI_TCG2_EVENT_LOG_FORMAT_TCG_2, EFI_SUCCESS, at, at + last);

  pci.push_back(std::make_unique<sim::PciDevice>(0, 0x0604, 7));
  pci.push_back(std::make_unique<sim::PciDevice>(1, 0x0200, 7));

  void *seed;
  fw.memory().allocate_pool(EfiACPIReclaimMemory, 4 + 8, &seed);
  previous_seed = static_cast<UINT8 *>(seed);
  UINT32 n = 8;
  memcpy(previous_seed, &n, 4);
  memset(previous_seed + 4, 0x99, 8);
  fw.config_tables().install(seed_guid, previous_seed);
  fw.publish_config_tables();

  if (secure_boot >= 0) {
    fw.variables().set(u"SecureBoot", global, 7, {(UINT8)secure_boot});
    fw.variables().set(u"SetupMode", global, 7, {0});
  }
  fw.set_load_options(u"console=ttyAMA0 efi=debug dtb=/boot/board.dtb");
}
