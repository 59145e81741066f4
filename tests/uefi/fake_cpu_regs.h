// Processor registers as a test sets them; they replace the image's register accessors.
#pragma once
#include <stdint.h>

struct fake_cpu_regs {
  uint32_t cpsr = 0x600001d3;  // SVC, IRQ and FIQ masked
  uint32_t sctlr = 0x00c50879;
  uint32_t hsctlr = 0x30c50838;
  uint32_t id_mmfr0 = 0x10201105;  // VMSA 5: long descriptors
};

extern fake_cpu_regs cpu_regs;
