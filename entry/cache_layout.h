// Fixed numbers of the processor table and the section table. Plain macros, shared by the
// assembly and its tests.
#ifndef VOREL_CACHE_LAYOUT_H
#define VOREL_CACHE_LAYOUT_H

// cpu_cache_table: five words per row; the dispatcher jumps to row + slot offset.
#define CACHE_ROW_SIZE 20
#define CACHE_ROW_COUNT 19
#define CACHE_SLOT_ON 8
#define CACHE_SLOT_OFF 12
#define CACHE_SLOT_FLUSH 16

// Section table: 4096 one-to-one 1 MiB sections, just below the destination.
#define SECTION_TABLE_SIZE 0x4000
#define SECTION_TABLE_ENTRIES 4096
#define CACHEABLE_WINDOW_SIZE 0x10000000   // 256 MiB
#define CACHEABLE_WINDOW_ALIGN 0x40000     // window start: table base rounded down to 256 KiB
#define SECTION_BASE_BITS 0xC02            // AP full access, section descriptor
#define SECTION_UNCACHED 0x10              // bit 4 (XN on ARMv7), C and B clear
#define SECTION_CACHED_CLASSIC 0x1E        // bit 4, C, B
#define SECTION_CACHED_V7 0x0E             // C, B: write-back, executable

#endif
