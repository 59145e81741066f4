// The test kernel's parts: what it was entered with and the reports it writes.
#pragma once
#include <stdint.h>

#include "tests/kernel/crc32.h"
#include "tests/kernel/fdt_reader.h"
#include "tests/kernel/memory_ranges.h"
#include "tests/kernel/report.h"

// Saved by entry.S, in this order.
struct TkEntryState {
  uint32_t r0, r1, r2, cpsr, load;
  uint32_t counter_lo, counter_hi, has_counter;
};

// Exit status bits (the harness also reads every line).
constexpr uint32_t TK_STATUS_CHECKSUM = 1;  // the image's own bytes are wrong
constexpr uint32_t TK_STATUS_BROKEN = 2;    // something handed over is malformed

struct TkContext {
  TkReport out;
  TkCrc32 crc;
  TkMemory mem;
  uint32_t load;
  uint32_t status;
  explicit TkContext(uint32_t load_addr) : mem(load_addr), load(load_addr), status(0) {}
};

void tk_report_cpu(TkContext &k, const TkEntryState &entry);
void tk_report_checksum(TkContext &k);
void tk_report_boot_params(TkContext &k, uint32_t r2);
void tk_report_tree(TkContext &k, const TkFdt &fdt);
void tk_report_uefi(TkContext &k, const TkFdt &fdt);
// tables: the configuration table (count entries), readable.
void tk_report_tpm_log(TkContext &k, const uint8_t *tables, uint32_t count);
