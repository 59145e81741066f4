// uefi_entry_point: the UEFI boot sequence, from the firmware's call to the re-entry into
// the boot path. A failing step stops the boot only where its status is checked; the others
// leave their outputs at the start values and the boot goes on.
#include "uefi/boot_state.h"
#include "uefi/system_table.h"
#include "uefi/cmdline/cmdline.h"
#include "uefi/console/console.h"
#include "uefi/reentry.h"
#include "uefi/memreserve.h"
#include "uefi/memory/kernel_region.h"
#include "uefi/tree/firmware_tree.h"
#include "uefi/tree/kernel_tree.h"
#include "uefi/tables/cpu_state.h"
#include "uefi/display/display_info.h"
#include "uefi/loaders/initrd.h"
#include "uefi/loaders/load_files.h"
#include "uefi/tables/random_seed.h"
#include "uefi/tables/secure_boot.h"
#include "uefi/tables/tpm_log.h"
#include "lib/fdt/libfdt.h"
#include "lib/runtime.h"

namespace {

constexpr UINTN INITRD_WINDOW_SIZE = 0x20000000;

const EFI_GUID loaded_image_guid = EFI_LOADED_IMAGE_PROTOCOL_GUID;
const EFI_GUID properties_table_guid = EFI_PROPERTIES_TABLE_GUID;
const EFI_GUID rt_properties_table_guid = EFI_RT_PROPERTIES_TABLE_GUID;
const EFI_GUID gop_guid = EFI_GRAPHICS_OUTPUT_PROTOCOL_GUID;

// The display-information table, only when graphics-output handles exist; it is dropped
// again when no adapter can fill it.
display_info_record *set_up_display(EFI_BOOT_SERVICES *bs) {
  UINTN gop_list_size = 0;
  if (bs->LocateHandle(ByProtocol, &gop_guid, nullptr, &gop_list_size, nullptr) !=
      EFI_BUFFER_TOO_SMALL)
    return nullptr;
  display_info_record *display = create_display_info_table();
  if (display && prepare_frame_buffer(display, &gop_guid, gop_list_size) != EFI_SUCCESS) {
    drop_display_info_table(display);
    return nullptr;
  }
  return display;
}

// The tree the kernel's tree starts from: "dtb=" files when secure boot is off, else the
// firmware's tree, else none (an empty tree is generated). Fails only when "dtb=" files
// cannot be loaded.
EFI_STATUS choose_source_tree(boot_state *s) {
  if (query_secure_boot_state() == SECURE_BOOT_STATE_OFF) {
    UINTN file_addr, file_size;
    EFI_STATUS status = load_files_from_option(s->loaded_image, u"dtb=", 8, 0xffffffff, 0xffffffff,
                                               &file_addr, &file_size);
    if (status != EFI_SUCCESS) {
      log_printf(LOG_ERROR "ERROR: Failed to load device tree!\n");
      return status;
    }
    if (file_addr != 0) {
      s->fdt_addr = file_addr;
      s->fdt_size = static_cast<UINT32>(file_size);
      s->fdt_from_file = true;
    }
  } else if (strstr(s->cmdline, "dtb=")) {
    log_printf(LOG_ERROR "ERROR: Ignoring DTB from command line.\n");
  }

  if (s->fdt_addr != 0) {
    log_printf(LOG_INFO "Using DTB from command line\n");
  } else {
    s->fdt_addr = reinterpret_cast<UINTN>(lookup_firmware_tree(&s->fdt_size));
    if (s->fdt_addr != 0)
      log_printf(LOG_INFO "Using DTB from configuration table\n");
    else
      log_printf(LOG_INFO "Generating empty DTB\n");
  }
  return EFI_SUCCESS;
}

// The initrd from the loader, wholly inside the window that starts at the kernel's 4 MiB
// boundary; without one the boot goes on.
void load_initrd(boot_state *s) {
  UINTN initrd_hard_limit = static_cast<UINT32>((s->image_addr & 0xffc00000) + INITRD_WINDOW_SIZE);
  if (request_initrd_from_loader(s->loaded_image, &s->initrd_addr, &s->initrd_size, 0xffffffff,
                                 initrd_hard_limit) != EFI_SUCCESS)
    log_printf(LOG_ERROR "ERROR: Failed to load initrd!\n");
}

// What the firmware's properties tables say about the runtime map: identity-mapped
// regions, or none at all ("efi=novamap" in effect) without SetVirtualAddressMap.
void read_runtime_properties() {
  // The firmware's tables need not be aligned: their fields are copied out.
  const UINT8 *props = static_cast<const UINT8 *>(find_config_table(&properties_table_guid));
  UINT64 protection = 0;
  if (props)
    memcpy(&protection, props + offsetof(EFI_PROPERTIES_TABLE, MemoryProtectionAttribute),
           sizeof(protection));
  identity_runtime_map =
      (protection & EFI_PROPERTIES_RUNTIME_MEMORY_PROTECTION_NON_EXECUTABLE_PE_DATA) ? 1 : 0;

  const UINT8 *rt_props = static_cast<const UINT8 *>(find_config_table(&rt_properties_table_guid));
  if (rt_props) {
    UINT32 supported;
    memcpy(&supported, rt_props + offsetof(EFI_RT_PROPERTIES_TABLE, RuntimeServicesSupported),
           sizeof(supported));
    if (!(supported & EFI_RT_SUPPORTED_SET_VIRTUAL_ADDRESS_MAP))
      opt_novamap = 1;
  }
}

}  // namespace

extern "C" EFI_STATUS uefi_entry_point(EFI_HANDLE image_handle, EFI_SYSTEM_TABLE *system_table) {
  system_table_ptr = system_table;
  if (system_table->Hdr.Signature != EFI_SYSTEM_TABLE_SIGNATURE)  // "IBI SYST"
    return EFI_INVALID_PARAMETER;

  EFI_STATUS status = record_cpu_state_and_check_lpae();
  if (status != EFI_SUCCESS)
    return status;

  boot_state s = {};
  s.image_handle = image_handle;
  EFI_BOOT_SERVICES *bs = system_table->BootServices;
  status = bs->HandleProtocol(image_handle, &loaded_image_guid,
                              reinterpret_cast<void **>(&s.loaded_image));
  if (status != EFI_SUCCESS) {
    log_printf(LOG_ERROR "ERROR: Failed to get loaded image protocol\n");
    return status;
  }

  s.cmdline = load_options_to_cmdline(s.loaded_image, &s.cmdline_size);
  if (!s.cmdline) {
    log_printf(LOG_ERROR "ERROR: getting command line via LOADED_IMAGE_PROTOCOL\n");
    return EFI_OUT_OF_RESOURCES;
  }
  status = apply_command_line_options(s.cmdline);
  if (status != EFI_SUCCESS) {
    log_printf(LOG_ERROR "ERROR: Failed to parse options\n");
    return cleanup_after_options(&s, status);
  }
  // The first message under "quiet" and "efi=debug".
  log_printf(LOG_INFO "Booting Vorel Kernel...\n");

  s.display_info = set_up_display(bs);

  status = reserve_kernel_region(&s.image_addr, &s.image_size, &s.reserve_addr, &s.reserve_size,
                                 s.loaded_image);
  if (status != EFI_SUCCESS) {
    log_printf(LOG_ERROR "ERROR: Failed to relocate kernel\n");
    return cleanup_after_region(&s, status);
  }

  install_tpm_log_table();

  status = choose_source_tree(&s);
  if (status != EFI_SUCCESS)
    return cleanup_after_source_tree(&s, status);

  if (!opt_noinitrd)
    load_initrd(&s);
  install_seed_table();  // its status does not matter
  read_runtime_properties();
  install_memreserve_table();

  status = build_kernel_tree_and_take_over(image_handle, &s.new_fdt_addr, s.initrd_addr,
                                           s.initrd_size, s.cmdline,
                                           reinterpret_cast<const void *>(s.fdt_addr), s.fdt_size);
  if (status != EFI_SUCCESS) {
    log_printf(LOG_ERROR "ERROR: Failed to update FDT and exit boot services\n");
    return cleanup_after_handover(&s, status);
  }

  // Boot services are gone.
  record_cpu_state_at_handover();
  UINT32 tree_size = fdt_totalsize(reinterpret_cast<const void *>(s.new_fdt_addr));
  enter_boot_path_from_uefi(s.image_addr, s.new_fdt_addr, tree_size);
}
