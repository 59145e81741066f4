// The option flags, until the command-line code that owns them is linked.
#include <efi.h>

UINT8 opt_novamap, opt_disable_early_pci_dma, opt_noinitrd;
