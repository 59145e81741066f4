/* The cache harness, linked at HARNESS_BASE (--defsym). */
ENTRY(_start)
SECTIONS
{
	. = HARNESS_BASE;
	.text : {
		KEEP(*(.text.start))
		__cache_code_start = .;
		KEEP(*(.text.cache_code))
		__cache_code_end = .;
		*(.text .text.*)
		*(.rodata .rodata.*)
	}
	.data : { *(.data .data.*) }
	.bss : { *(.bss .bss.* COMMON) }
	. = ALIGN(8);
	. += 0x4000;
	__stack_top = .;
	. += 0x400;
	__trap_stack_top = .;
}
