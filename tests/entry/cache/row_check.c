// The first matching row of cpu_cache_table for real main ID values, and the routines its
// three slots reach.
#include "harness.h"
#include "harness_io.h"
#include "cache_layout.h"

typedef void routine(void);
#define RET 0
#define ON_CLASSIC turn_caches_on_classic
#define OFF_CLASSIC turn_caches_off_classic

struct row_case {
  uint32_t midr;
  uint32_t row;  // 1-based, as the table is numbered
  routine *on, *off, *flush;
};

static const struct row_case cases[] = {
    {0x41560610, 1, RET, RET, RET},                 // ARM610
    {0x41047100, 2, RET, RET, RET},                 // ARM710a
    {0x41807203, 3, ON_CLASSIC, OFF_CLASSIC, RET},  // ARM720T
    {0x41807400, 4, turn_caches_on_mpu74x, turn_caches_off_mpu74x,
     clean_invalidate_mpu74x},  // ARM740T
    {0x41129400, 5, turn_caches_on_mpu94x, turn_caches_off_mpu94x,
     clean_invalidate_mpu94x},  // ARM940T
    {0x41059461, 5, turn_caches_on_mpu94x, turn_caches_off_mpu94x,
     clean_invalidate_mpu94x},  // ARM946E-S
    // ARM926EJ-S revisions and variants take row 6, not the later ARMv5TEJ row
    {0x41069260, 6, ON_CLASSIC, OFF_CLASSIC, clean_invalidate_test_loop},
    {0x41069265, 6, ON_CLASSIC, OFF_CLASSIC, clean_invalidate_test_loop},
    {0x4116926F, 6, ON_CLASSIC, OFF_CLASSIC, clean_invalidate_test_loop},
    {0x41807100, 7, RET, RET, RET},                                          // ARM710T
    {0x4401A102, 8, ON_CLASSIC, OFF_CLASSIC, clean_invalidate_by_eviction},  // SA-110
    {0x4401A11B, 8, ON_CLASSIC, OFF_CLASSIC, clean_invalidate_by_eviction},  // SA-1100
    {0x6901B119, 9, ON_CLASSIC, OFF_CLASSIC, clean_invalidate_by_eviction},  // SA-1110
    {0x56056930, 10, ON_CLASSIC, OFF_CLASSIC, clean_invalidate_by_eviction},
    {0x56158040, 11, ON_CLASSIC, OFF_CLASSIC, clean_invalidate_test_loop},
    {0x56251311, 12, ON_CLASSIC, OFF_CLASSIC, clean_invalidate_test_loop},            // Feroceon
    {0x66015261, 13, turn_caches_on_faraday, OFF_CLASSIC, clean_invalidate_faraday},  // FA526
    {0x66015260, 19, RET, RET, RET},  // FA526 ID with revision bit 0 clear: no row names it
    {0x54029252, 14, ON_CLASSIC, OFF_CLASSIC, clean_invalidate_by_eviction},       // TI925T
    {0x41129200, 14, ON_CLASSIC, OFF_CLASSIC, clean_invalidate_by_eviction},       // ARM920T
    {0x69052100, 15, ON_CLASSIC, OFF_CLASSIC, clean_invalidate_by_eviction},       // PXA250
    {0x69054117, 15, ON_CLASSIC, OFF_CLASSIC, clean_invalidate_by_eviction},       // PXA270
    {0x4106A262, 16, ON_CLASSIC, OFF_CLASSIC, clean_invalidate_test_loop},         // ARM1026EJ-S
    {0x4107B362, 17, turn_caches_on_v6, OFF_CLASSIC, clean_invalidate_v6},         // ARM1136 r0
    {0x4117B363, 17, turn_caches_on_v6, OFF_CLASSIC, clean_invalidate_v6},         // ARM1136 r1
    {0x410FB767, 18, turn_caches_on_v7, turn_caches_off_v7, clean_invalidate_v7},  // ARM1176
    {0x410FB022, 18, turn_caches_on_v7, turn_caches_off_v7, clean_invalidate_v7},  // ARM11MPCore
    {0x410FC080, 18, turn_caches_on_v7, turn_caches_off_v7, clean_invalidate_v7},  // Cortex-A8
    {0x412FC0F1, 18, turn_caches_on_v7, turn_caches_off_v7, clean_invalidate_v7},  // Cortex-A15
    {0x51040100, 19, RET, RET, RET},  // implementer 0x51, architecture 4
    {0x00000000, 19, RET, RET, RET},
};

// Main IDs that pin each row's mask: per row, first its id with every bit outside the
// mask flipped (still this row, so no bit may join the mask), then its id with the lowest
// and the highest bit of each run of mask bits flipped (another row, so none may leave it).
struct mask_case {
  uint32_t midr;
  uint32_t row;
};

static const struct mask_case mask_cases[] = {
    // row 1, mask 0xFF00F000
    {0x41FF0FFF, 1},
    {0x41001000, 19},
    {0x41008000, 19},
    {0x40000000, 19},
    {0xC1000000, 19},
    // row 2, mask 0xFFF8FE00
    {0x410771FF, 2},
    {0x41007200, 7},
    {0x4100F000, 19},
    {0x41087000, 7},
    {0xC1007000, 7},
    // row 3, mask 0xFFFFFF00
    {0x418072FF, 3},
    {0x41807300, 7},
    {0xC1807200, 7},
    // row 4, mask 0xFF00FF00
    {0x41FF74FF, 4},
    {0x41007500, 7},
    {0x4100F400, 19},
    {0x40007400, 7},
    {0xC1007400, 7},
    // row 5, mask 0xFF00FF00
    {0x41FF94FF, 5},
    {0x41009500, 19},
    {0x41001400, 19},
    {0x40009400, 19},
    {0xC1009400, 19},
    // row 6, mask 0xFF0FFFF0
    {0x41F6926F, 6},
    {0x41069270, 16},
    {0x410E9260, 19},
    {0x40069260, 16},
    {0xC1069260, 16},
    // row 7, mask 0x0000F000
    {0xFFFF7FFF, 7},
    {0x00006000, 19},
    {0x0000F000, 19},
    // row 8, mask 0xFFFFFFE0
    {0x4401A11F, 8},
    {0x4401A120, 19},
    {0xC401A100, 19},
    // row 9, mask 0xFFFFFFF0
    {0x6901B11F, 9},
    {0x6901B100, 19},
    {0xE901B110, 19},
    // row 10, mask 0xFFFFFF00
    {0x560569FF, 10},
    {0x56056800, 12},
    {0xD6056900, 15},
    // row 11, mask 0xFFFFF000
    {0x56158FFF, 11},
    {0x56159000, 12},
    {0xD6158000, 15},
    // row 12, mask 0xFF0F0000
    {0x56F5FFFF, 12},
    {0x56040000, 19},
    {0x560D0000, 19},
    {0x57050000, 15},
    {0xD6050000, 15},
    // row 13, mask 0xFF01FFF1
    {0x66FF526F, 13},
    {0x66015260, 19},
    {0x66015271, 19},
    {0x66005261, 19},
    {0x67015261, 19},
    {0xE6015261, 19},
    // row 14, mask 0x000F0000
    {0xFFF2FFFF, 14},
    {0x00030000, 19},
    {0x000A0000, 19},
    // row 15, mask 0x000F0000
    {0xFFF5FFFF, 15},
    {0x00040000, 19},
    {0x000D0000, 19},
    // row 16, mask 0x000F0000
    {0xFFF6FFFF, 16},
    {0x00070000, 19},
    {0x000E0000, 19},
    // row 17, mask 0x000FF000
    {0xFFF7BFFF, 17},
    {0x0007A000, 19},
    {0x000FB000, 18},
    // row 18, mask 0x000F0000
    {0xFFFFFFFF, 18},
    {0x000E0000, 19},
    {0x00070000, 19},
};

// Where the slot instruction at p leads: 0 for a return (MOV pc, lr), else the B target.
static uint32_t slot_target(const uint32_t *p) {
  uint32_t insn = *p;
  if (insn == 0xE1A0F00E)
    return 0;
  if ((insn & 0xFF000000) != 0xEA000000)
    return 1;  // neither: never a routine address
  int32_t off = (int32_t)(insn << 8) >> 6;
  return (uint32_t)(uintptr_t)p + 8 + (uint32_t)off;
}

void check_rows(void) {
  // The table ends with the catch-all row.
  const uint32_t *last = cpu_cache_table + (CACHE_ROW_COUNT - 1) * (CACHE_ROW_SIZE / 4);
  if (last[1] != 0)
    fail("last row does not match everything", last[0], last[1], 0);

  for (unsigned k = 0; k < sizeof cases / sizeof cases[0]; k++) {
    const struct row_case *c = &cases[k];
    uint32_t at = call_row_for_midr(c->midr);
    uint32_t row = (at - (uint32_t)(uintptr_t)cpu_cache_table) / CACHE_ROW_SIZE + 1;
    if (row != c->row) {
      fail("row (midr, got, want)", c->midr, row, c->row);
      continue;
    }
    const uint32_t *r = (const uint32_t *)(uintptr_t)at;
    routine *want[3] = {c->on, c->off, c->flush};
    for (int s = 0; s < 3; s++) {
      uint32_t got = slot_target(r + CACHE_SLOT_ON / 4 + s);
      if (got != (uint32_t)(uintptr_t)want[s])
        fail("slot (midr, slot, target)", c->midr, s, got);
    }
  }
  for (unsigned k = 0; k < sizeof mask_cases / sizeof mask_cases[0]; k++) {
    const struct mask_case *c = &mask_cases[k];
    uint32_t at = call_row_for_midr(c->midr);
    uint32_t row = (at - (uint32_t)(uintptr_t)cpu_cache_table) / CACHE_ROW_SIZE + 1;
    if (row != c->row)
      fail("mask row (midr, got, want)", c->midr, row, c->row);
  }
  put_str("rows checked\n");
}
