// Processor table and cache/MMU control for every processor family the image runs on.
//
// Three entry points, called with BL, no stack:
//   turn_caches_on           r4 = destination (bit 0 clear); keeps r4 r5 r7 r8 sp
//   turn_caches_off          keeps r4-r8 r10 r11 sp
//   clean_invalidate_caches  r0 = start, r1 = end (exclusive), r4 bit 0 = caches_deferred;
//                            keeps r4-r8 sp
// Each reads the main ID register and runs the routine of the first matching row of
// cpu_cache_table. Inside the routines r9 holds the main ID and, for a flush, r11 the end.
//
// Everything here is position independent and lives in one input section, which the link
// places right behind entry_link_table. The pieces below must stay in this order: the UEFI
// re-entry cleans the data cache from cache_dispatch to its own end, so the dispatcher, the
// table and the turn-off and flush routines come after every turn-on routine.
//
// Each routine names the architecture it is written for with .arch; the object as a whole
// is recorded as ARMv4T (.object_arch at the end), which is what the image runs on.
#include "asm_func.h"
#include "cp15.h"
#include "cache_layout.h"

	.syntax unified
	.arm
	.section .text.cache_code, "ax"

#include "cache_on_mpu.inc"
#include "cache_section_table.inc"
#include "cache_on_mmu.inc"
#include "cache_dispatch.inc"
#include "cache_off.inc"
#include "cache_flush.inc"

	.arch armv4t
	.object_arch armv4t
