// build_section_page_table on real destinations (the board gives this harness 3 GiB of RAM
// from 0x40000000, so every table below lands in RAM): the table's place, the cached window
// and the two forced-cached MiB of the running code, entry by entry.
#include "harness.h"
#include "harness_io.h"
#include "cache_layout.h"

struct table_case {
  uint32_t dest;
  uint32_t attr;
  uint32_t table;      // where the table must start
  uint32_t first_mib;  // first cached MiB of the window
  uint32_t cached;     // number of MiB the window caches
};

static const struct table_case cases[] = {
    // B = 0x50000000 (a multiple of 256 MiB): table at B + 0x4000, [B, B + 256 MiB) cached;
    // this code (at 0x400xxxxx) lies outside the window.
    {0x50008000, SECTION_CACHED_CLASSIC, 0x50004000, 0x500, 256},
    // window start B + 256 KiB: [B + 1 MiB, B + 257 MiB), the MiB at B stays uncached
    {0x50048000, SECTION_CACHED_V7, 0x50044000, 0x501, 256},
    // destination not 16 KiB aligned below: (dest - 0x4000) rounds down
    {0x50010000, SECTION_CACHED_CLASSIC, 0x5000C000, 0x500, 256},
    // the window holds the running code as well
    {0x40008000, SECTION_CACHED_CLASSIC, 0x40004000, 0x400, 256},
    // the window ends right at 0xF0000000
    {0xE0048000, SECTION_CACHED_CLASSIC, 0xE0044000, 0xE01, 256},
    // the window runs up to the last MiB without wrapping
    {0xEFF48000, SECTION_CACHED_V7, 0xEFF44000, 0xF00, 256},
    // a table at 0xF0000000 or above: the window wraps, nothing is cached but the code
    {0xF0008000, SECTION_CACHED_CLASSIC, 0xF0004000, 0, 0},
    {0xFF808000, SECTION_CACHED_V7, 0xFF804000, 0, 0},
};

static const uint32_t GUARD = 0xDEADBEEF;

static void check_one(const struct table_case *c, const void *routine, uint32_t code_mib) {
  volatile uint32_t *t = (volatile uint32_t *)(uintptr_t)c->table;
  t[-1] = GUARD;
  t[SECTION_TABLE_ENTRIES] = GUARD;
  uint32_t base = call_build_table(c->dest, c->attr, routine);
  if (base != c->table) {
    fail("table base (dest, got, want)", c->dest, base, c->table);
    return;
  }
  int bad = 0;
  for (uint32_t i = 0; i < SECTION_TABLE_ENTRIES; i++) {
    int cached = (i - c->first_mib) < c->cached || i == code_mib || i == code_mib + 1;
    uint32_t want = (i << 20) | SECTION_BASE_BITS | (cached ? c->attr : SECTION_UNCACHED);
    if (t[i] != want && bad++ < 4)
      fail("section entry (dest, mib, got)", c->dest, i, t[i]);
  }
  if (t[-1] != GUARD || t[SECTION_TABLE_ENTRIES] != GUARD)
    fail("write outside the table (dest, below, above)", c->dest, t[-1], t[SECTION_TABLE_ENTRIES]);
}

void check_section_tables(void) {
  uint32_t code_mib = (uint32_t)(uintptr_t)build_section_page_table >> 20;
  for (unsigned k = 0; k < sizeof cases / sizeof cases[0]; k++)
    check_one(&cases[k], (const void *)build_section_page_table, code_mib);

  // The same code copied into the topmost MiB: its MiB is forced cached, there is no next
  // one to rewrite, and the MiB of the original code is not special any more.
  char *top = (char *)0xFFFF0000u;
  uint32_t size = (uint32_t)(__cache_code_end - __cache_code_start);
  for (uint32_t i = 0; i < size; i++)
    top[i] = __cache_code_start[i];
  const void *copy = top + ((const char *)build_section_page_table - __cache_code_start);
  check_one(&cases[0], copy, 0xFFF);
  put_str("section tables checked\n");
}
