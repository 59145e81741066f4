/*
 * Drives one boot through the real entry point and catches it at the jump to the kernel, which
 * would not return. run_boot resets the globals, sets a jump point and calls the entry; the
 * replacement re-entry function stores its arguments in a static outcome and jumps back. Either
 * path ends by collecting the console text.
 */
#include "tests/uefi/boot_harness.h"
#include "tests/uefi/fake_cpu_regs.h"
#include "uefi/reentry.h"
#include "uefi/cmdline/cmdline.h"
#include "uefi/console/console.h"
#include "uefi/system_table.h"
#include "uefi/tree/kernel_tree.h"
#include <csetjmp>

extern "C" EFI_STATUS uefi_entry_point(EFI_HANDLE image_handle, EFI_SYSTEM_TABLE *system_table);

namespace {
jmp_buf reentry_jump;
boot_outcome reentered;
}  // namespace

extern "C" void enter_boot_path_from_uefi(uintptr_t dest, uintptr_t tree, uint32_t tree_size) {
  reentered.entered = true;
  reentered.dest = dest;
  reentered.tree = tree;
  reentered.tree_size = tree_size;
  reentered.exited_before_entry = sim::Firmware::current().boot_services_exited();
  longjmp(reentry_jump, 1);
}

void reset_stub_options() {
  opt_noinitrd = opt_nochunk = opt_novamap = opt_disable_early_pci_dma = 0;
  message_threshold = MESSAGE_THRESHOLD_DEFAULT;
}

sim::Options boot_firmware_options(size_t arena_mib) {
  sim::Options o;
  o.arena_size = arena_mib << 20;
  return o;
}

boot_outcome run_boot(sim::Firmware &fw) {
  reset_stub_options();
  identity_runtime_map = 0;
  system_table_ptr = nullptr;
  // Cleared for each run, and static so that its contents survive the longjmp.
  reentered = boot_outcome{};
  boot_outcome out;
  // Zero means the direct call, where the entry may return a status; longjmp arrives here with 1.
  if (setjmp(reentry_jump) == 0)
    out.status = uefi_entry_point(fw.image_handle(), fw.system_table());
  else
    out = reentered;
  // Line ends as the program wrote them: every "\n" reaches the console as CR LF.
  for (char c : fw.console().output_utf8())
    if (c != '\r')
      out.console.push_back(c);
  return out;
}
