@ Test kernel entry, at the image's first byte. Saves the registers, the processor state it
@ was entered with and the virtual counter, takes a stack in the TK_STACK_SIZE bytes behind
@ the image and calls tk_main. Runs on ARMv4 and later, at any address, with the MMU and
@ caches off or on.
#include "tests/kernel/layout.h"

	.arch	armv4t
	.arm
	.syntax	unified

	.section .text.tk_entry, "ax", %progbits
	.global	tk_entry
	.type	tk_entry, %function
tk_entry:
	b	tk_start
	.word	TK_MAGIC
	.word	0			@ image size (build tool)
	.word	0			@ CRC-32 (build tool)
	.word	TK_STACK_SIZE
	.word	tk_code_end - tk_entry
tk_start:
	mov	r4, r0
	mov	r5, r1
	mov	r6, r2
	mrs	r7, cpsr
	bl	tk_early_counter	@ r0:r1 = virtual counter, r2 = 1 when there is one
	mov	r9, r0
	mov	r10, r1
	mov	r11, r2
	adr	r8, tk_entry
	ldr	r0, [r8, #TK_OFF_IMAGE_SIZE]
	add	r0, r0, r8
	add	r0, r0, #TK_STACK_SIZE
	bic	sp, r0, #7
	push	{r4, r5, r6, r7, r8, r9, r10, r11}	@ struct TkEntryState
	mov	r0, sp
	bl	tk_main
1:	b	1b
	.size	tk_entry, . - tk_entry

	.section .note.GNU-stack, "", %progbits
