#include "image_layout.h"  // the boot path's mode constants, beside the accessors' users
#include "tests/uefi/fake_cpu_regs.h"
#include "uefi/tables/cpu_state_regs.h"

fake_cpu_regs cpu_regs;

uint32_t cpu_read_cpsr() { return cpu_regs.cpsr; }
uint32_t cpu_read_sctlr() { return cpu_regs.sctlr; }
uint32_t cpu_read_hsctlr() { return cpu_regs.hsctlr; }
uint32_t cpu_read_id_mmfr0() { return cpu_regs.id_mmfr0; }
