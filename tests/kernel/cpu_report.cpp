// Processor state at entry: mode and masks from the saved CPSR, the system control
// register(s), and the virtual counter where the processor has the generic timer.
#include "tests/kernel/kernel.h"

extern "C" {
uint32_t tk_read_midr();
uint32_t tk_read_sctlr();
uint32_t tk_read_hsctlr();
uint32_t tk_read_hvbar();
uint32_t tk_read_cntfrq();
}

namespace {

const char *mode_name(uint32_t mode) {
  switch (mode) {
    case 0x10:
      return "usr";
    case 0x11:
      return "fiq";
    case 0x12:
      return "irq";
    case 0x13:
      return "svc";
    case 0x16:
      return "mon";
    case 0x17:
      return "abt";
    case 0x1a:
      return "hyp";
    case 0x1b:
      return "und";
    case 0x1f:
      return "sys";
    default:
      return "unknown";
  }
}

// SCTLR and HSCTLR share the positions of M (0), C (2) and I (12).
void control_bits(TkReport &out, const char *prefix, uint32_t v) {
  out.str(prefix).str("mmu=").dec(v & 1).end();
  out.str(prefix).str("dcache=").dec((v >> 2) & 1).end();
  out.str(prefix).str("icache=").dec((v >> 12) & 1).end();
}

}  // namespace

void tk_report_cpu(TkContext &k, const TkEntryState &entry) {
  const uint32_t cpsr = entry.cpsr, mode = cpsr & 0x1f;
  if (entry.has_counter) {
    k.out.str("cntvct=").hex64(uint64_t(entry.counter_hi) << 32 | entry.counter_lo).end();
    k.out.line_hex32("cntfrq", tk_read_cntfrq());
  }
  k.out.line_hex32("cpsr", cpsr);
  k.out.line("mode", mode_name(mode));
  k.out.line_dec("irq_masked", (cpsr >> 7) & 1);
  k.out.line_dec("fiq_masked", (cpsr >> 6) & 1);
  k.out.line_dec("abort_masked", (cpsr >> 8) & 1);
  k.out.line_dec("thumb", (cpsr >> 5) & 1);
  if (mode == 0x10) {
    k.out.line("sctlr", "unreadable");  // no system registers in user mode
    return;
  }
  k.out.line_hex32("midr", tk_read_midr());
  const uint32_t sctlr = tk_read_sctlr();
  k.out.line_hex32("sctlr", sctlr);
  control_bits(k.out, "", sctlr);
  if (mode == 0x1a) {
    const uint32_t hsctlr = tk_read_hsctlr();
    k.out.line_hex32("hsctlr", hsctlr);
    control_bits(k.out, "h", hsctlr);
    k.out.line_hex32("hvbar", tk_read_hvbar());
  }
}
