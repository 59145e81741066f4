/* Link script of the hypervisor-stub probe: one text section at its QEMU load address. */
ENTRY(_start)
SECTIONS
{
	. = 0x40010000;
	.text : { *(.text.start) *(.text .text.*) }
	.data : { *(.data .data.*) *(.bss .bss.*) }
	/DISCARD/ : { *(.ARM.exidx* .ARM.attributes) }
}
