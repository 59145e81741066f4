/* Link of the boot image. Preprocessed with the C preprocessor (constants from
 * image_layout.h). The image is linked at 0 and runs wherever it is loaded: file offsets,
 * PE relative addresses and link addresses are the same numbers.
 *
 * Linked with -pie --no-dynamic-linker: every absolute address that code or data would need
 * shows up as a dynamic relocation, and tools/make-image refuses the image unless each one
 * is a GOT word (the entry code adjusts those itself). */
#include "image_layout.h"

OUTPUT_FORMAT("elf32-littlearm")
OUTPUT_ARCH(arm)
ENTRY(image_entry_header)
EXTERN(image_entry_header boot_entry enter_boot_path_from_uefi)

PHDRS
{
	text PT_LOAD;
	data PT_LOAD;
}

SECTIONS
{
	.text 0 : {
		KEEP(*(.head.image_entry_header))
		. = IMAGE_HEADERS_SIZE;
		/* The order of these four is fixed: the UEFI re-entry cleans the stretch from
		 * cache_dispatch to its own end, and boot_entry must sit at 0x1000. */
		KEEP(*(.text.boot_entry))
		KEEP(*(.text.cache_code))
		KEEP(*(.text.hand_over))
		KEEP(*(.text.uefi_reentry))
		*(.text .text.* .glue_7 .glue_7t .vfp11_veneer .v4_bx)
		. = ALIGN(4);
		/* ext_table: read by boot loaders, never by the image. */
		ext_table = .;
		LONG(EXT_TAG_KLSZ_WORDS)
		LONG(EXT_TAG_KLSZ)
		LONG(decompressed_size_word)
		LONG(__kernel_zero_init_size)
		LONG(KERNEL_LOAD_OFFSET)
		LONG(ARENA_SIZE)
		LONG(0)
		*(.rodata .rodata.*)
		/* The XZ stream and decompressed_size_word, last. */
		KEEP(*(.payload))
	} :text

	. = ALIGN(EFI_PAGE_SIZE);
	.data : {
		_data_start = .;
		_got_start = .;
		*(.got.plt .igot.plt .got .igot)
		_got_end = .;
		*(.data .data.*)
		. = ALIGN(4);
		_data_used_end = .;
		. = MAX(., _data_start + IMAGE_DATA_FILE_SIZE);
	} :data
	header_end = .;

	.bss (NOLOAD) : {
		_bss_start = .;
		*(.bss .bss.* COMMON)
		/* The stack follows directly; keep its top 8-byte aligned. */
		. = ALIGN(8);
		_bss_end = .;
	} :data
	.stack (NOLOAD) : {
		. += STACK_SIZE;
		_stack_top = .;
	} :data
	.arena (NOLOAD) : {
		. += ARENA_SIZE;
		_arena_end = .;
	} :data
	_pe_image_end = ALIGN(_arena_end, PE_FILE_ALIGNMENT);
	_pe_data_size = _pe_image_end - _data_start;

	/* Kept for the post-link check only; not part of any segment. */
	.rel.dyn (INFO) : { *(.rel.dyn .rel.*) }

	.ARM.attributes 0 : { KEEP(*(.ARM.attributes)) }
	.debug_info 0 : { *(.debug_info .gnu.linkonce.wi.*) }
	.debug_abbrev 0 : { *(.debug_abbrev) }
	.debug_line 0 : { *(.debug_line .debug_line.*) }
	.debug_line_str 0 : { *(.debug_line_str) }
	.debug_str 0 : { *(.debug_str) }
	.debug_frame 0 : { *(.debug_frame) }
	.debug_aranges 0 : { *(.debug_aranges) }
	.debug_rnglists 0 : { *(.debug_rnglists) }
	.debug_loclists 0 : { *(.debug_loclists) }
	.debug_ranges 0 : { *(.debug_ranges) }
	.debug_loc 0 : { *(.debug_loc) }

	/DISCARD/ : {
		*(.dynamic .dynsym .dynstr .hash .gnu.hash .interp .note.* .comment)
		*(.ARM.exidx* .ARM.extab* .eh_frame*)
	}
}

ASSERT(image_entry_header == 0, "image_entry_header must be the first byte of the image")
ASSERT(boot_entry == IMAGE_HEADERS_SIZE, "boot_entry must start at 0x1000, behind the headers")
ASSERT(cache_dispatch > boot_entry && cache_dispatch < kernel_start_hyp_vectors,
	"the cache code must lie between boot_entry and the hand-over code")
ASSERT(kernel_start_hyp_vectors < enter_boot_path_from_uefi,
	"enter_boot_path_from_uefi must follow the hand-over code")
ASSERT(kernel_start_hyp_vectors % HYP_VECTOR_ALIGN == 0,
	"kernel_start_hyp_vectors must start on a 32-byte boundary")
ASSERT(hyp_handler_vectors % HYP_VECTOR_ALIGN == 0,
	"hyp_handler_vectors must start on a 32-byte boundary")
ASSERT(DEFINED(mmu_enable_common_line) ? mmu_enable_common_line % 32 == 0 : 1,
	"the SCTLR write of mmu_enable_common (mmu_enable_common_line) must start a 32-byte line")
ASSERT(ext_table % 4 == 0, "ext_table must be 4-byte aligned")
ASSERT(_got_start == _data_start, "the GOT must open .data")
ASSERT(_data_used_end - _data_start <= IMAGE_DATA_FILE_SIZE,
	".data (GOT and initialised globals) outgrows its 0x200 bytes in the file")
ASSERT(SIZEOF(.data) == IMAGE_DATA_FILE_SIZE, ".data must be exactly 0x200 bytes in the file")
ASSERT(_bss_start == header_end, "zero-initialised data must follow .data directly")
ASSERT(_stack_top % 8 == 0, "the stack top must be 8-byte aligned")
