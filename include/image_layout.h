// Layout of the boot image and the fixed numbers of its start-up code. Plain macros, so that
// C++, assembly and the preprocessed linker script share one definition.
#ifndef VOREL_IMAGE_LAYOUT_H
#define VOREL_IMAGE_LAYOUT_H

#include "page_size.h"  // EFI_PAGE_SIZE: .data starts on such a boundary

// image_entry_header
#define ENTRY_HEADER_MAGIC 0x016F2818
#define ENDIAN_MARK 0x04030201
#define EXT_TABLE_MAGIC 0x45454545
#define MZ_INSTRUCTION 0xE2255A4D  // "MZ", executed as EOR r5, r5, #0x4D000
#define PE_HEADER_OFFSET 0x40

// File and memory layout
#define IMAGE_HEADERS_SIZE 0x1000   // headers; the code starts here (boot_entry)
#define IMAGE_DATA_FILE_SIZE 0x200  // bytes of .data in the file: GOT, initialised globals
#define PE_FILE_ALIGNMENT 0x200
#define STACK_SIZE 0x1000
#define ARENA_SIZE 0x10000
#define SECTION_SHIFT 20  // a section-table entry maps 1 MiB
#define SECTION_SIZE (1 << SECTION_SHIFT)
#define SECTION_TABLE_ENTRIES (1 << (32 - SECTION_SHIFT))  // all of the 4 GiB
#define SECTION_TABLE_SIZE (SECTION_TABLE_ENTRIES * 4)
#define HYP_VECTOR_ALIGN 32

// "KLSZ" tag of ext_table
#define EXT_TAG_KLSZ 0x5A534C4B  // the bytes "KLSZ" read as a little-endian word
#define EXT_TAG_KLSZ_WORDS 6

// Classic entry
#define KERNEL_LOAD_OFFSET 0x8000
#define RAM_GUESS_MASK 0xF8000000
#define CACHE_DEFER_MARGIN (SECTION_SIZE + SECTION_TABLE_SIZE - 8)  // 0x103FF8, not 0x104000
#define NO_OVERLAP_SPAN (ARENA_SIZE + SECTION_TABLE_SIZE)           // above the stack top
#define CACHES_DEFERRED 1  // bit 0 of the destination register: caches not yet on
#define RELOCATION_GAP 0x900
#define SEMIHOSTING_ENTER_SVC 0x17
#define MEM_START_ALIGN 0x200000

// Processor modes and bits
#define PSR_MODE_MASK 0x1F
#define PSR_MODE_USR 0x10
#define PSR_MODE_SVC 0x13
#define PSR_MODE_HYP 0x1A
#define PSR_F_BIT 0x40
#define PSR_I_BIT 0x80
#define PSR_A_BIT 0x100
#define PSR_SVC_MASKED (PSR_MODE_SVC | PSR_I_BIT | PSR_F_BIT)  // SVC, IRQ and FIQ masked
#define MACHINE_NUMBER_UEFI 0xFFFFFFFF

// Hypervisor calls served by the stub
#define HYP_REQUEST_SET_BASE 0
#define HYP_REQUEST_JUMP 1
#define HYP_BAD_CALL 0x0BADCA11

#endif
