// Stops DMA by PCI devices before boot services are left ("efi=disable_early_pci_dma").
#pragma once

enum : unsigned {
  PCI_CONFIG_COMMAND = 0x04,
  PCI_CONFIG_CLASS_WORD = 0x0a,
  PCI_COMMAND_BUS_MASTER = 4,
  PCI_CLASS_VGA_DISPLAY = 0x0300,
  PCI_CLASS_PCI_BRIDGE = 0x0604,
};

// Disconnects drivers from devices off bus 0 (VGA excepted), then clears bus mastering on
// every bridge. Best effort: failures are reported and skipped.
void quiesce_pci_bus_masters();
