/* The test kernel: linked at 0, runs wherever it is loaded. The -pie link makes any
   absolute address in code or data show up as a dynamic relocation, which is refused. */
ENTRY(tk_entry)
SECTIONS
{
	. = 0;
	.text : {
		KEEP(*(.text.tk_entry))
		*(.text .text.*)
		*(.rodata .rodata.*)
		. = ALIGN(4);
		tk_code_end = .;
	}
	.data : { *(.data .data.* .bss .bss.* COMMON) }
	.got : { *(.got .got.*) }
	.rel.dyn : { *(.rel.dyn .rel.* .rela.*) }
	.dynamic : { *(.dynamic) }
	.dynsym : { *(.dynsym) }
	.dynstr : { *(.dynstr) }
	.hash : { *(.hash .gnu.hash) }
	/DISCARD/ : { *(.ARM.exidx* .ARM.extab* .comment .note* .interp) }
}
ASSERT(SIZEOF(.rel.dyn) == 0, "the test kernel must be position independent: it needs relocations")
ASSERT(SIZEOF(.data) == 0, "the test kernel keeps no global data: everything lives on its stack")
ASSERT(SIZEOF(.got) <= 12, "the test kernel must not use its GOT")
