// Fixed numbers of the processor table, the section table and the protection-unit setting.
// Plain macros, shared by the assembly and its tests.
#ifndef VOREL_CACHE_LAYOUT_H
#define VOREL_CACHE_LAYOUT_H

#include "image_layout.h"  // the section table's size and place

// cpu_cache_table: five words per row (id, mask, on, off, flush); the dispatcher jumps to
// row + slot offset.
#define CACHE_ROW_SIZE (5 * 4)
#define CACHE_ROW_COUNT 19
#define CACHE_SLOT_ON (2 * 4)
#define CACHE_SLOT_OFF (3 * 4)
#define CACHE_SLOT_FLUSH (4 * 4)

// Section table: SECTION_TABLE_ENTRIES one-to-one sections, just below the destination.
#define CACHEABLE_WINDOW_SIZE 0x10000000  // 256 MiB
#define CACHEABLE_WINDOW_SHIFT 18         // window start: table base rounded down to 256 KiB
#define SECTION_TYPE 0x2
#define SECTION_B (1 << 2)
#define SECTION_C (1 << 3)
#define SECTION_BIT4 (1 << 4)  // set as ARMv4 and ARMv5 want it; XN on ARMv7
#define SECTION_AP_FULL (3 << 10)
#define SECTION_BASE_BITS (SECTION_AP_FULL | SECTION_TYPE)
#define SECTION_UNCACHED SECTION_BIT4  // C and B clear
#define SECTION_CACHED_CLASSIC (SECTION_BIT4 | SECTION_C | SECTION_B | SECTION_TYPE)
#define SECTION_CACHED_V7 (SECTION_C | SECTION_B | SECTION_TYPE)  // write-back, executable

// Protection-unit cores: region 7 over the whole 4 GiB (base 0, size field 31, enabled),
// and its bits in the cacheable, bufferable and access-permission registers.
#define PU_REGION7_ALL ((31 << 1) | 1)
#define PU_REGION7_BIT (1 << 7)
#define PU_REGION7_FULL_ACCESS (3 << (2 * 7))

#endif
