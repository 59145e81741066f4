@ Processor register reads of the test kernel. Each routine assembles for the architecture
@ that has the register; the callers probe for it first (tk_main).
	.arm
	.syntax	unified
	.text

	.macro	reader name, arch
	.section .text.\name, "ax", %progbits
	.arch	\arch
	.global	\name
	.type	\name, %function
\name:
	.endm

	reader	tk_read_midr, armv4t
	mrc	p15, 0, r0, c0, c0, 0
	bx	lr
	reader	tk_read_sctlr, armv4t
	mrc	p15, 0, r0, c1, c0, 0
	bx	lr
	reader	tk_read_hsctlr, armv7-a
	mrc	p15, 4, r0, c1, c0, 0
	bx	lr
	reader	tk_read_hvbar, armv7-a
	mrc	p15, 4, r0, c12, c0, 0
	bx	lr
	reader	tk_read_cntfrq, armv7-a
	mrc	p15, 0, r0, c14, c0, 0
	bx	lr

	@ Reads the virtual counter without a stack (r0-r3 only): r0:r1 = count and r2 = 1 on
	@ processors with the generic timer; r2 = 0 otherwise and in user mode, where the
	@ identification registers cannot be read.
	reader	tk_early_counter, armv7-a
	mov	r0, #0
	mov	r1, #0
	mov	r2, #0
	mrs	r3, cpsr
	and	r3, r3, #0x1f
	cmp	r3, #0x10
	beq	1f
	mrc	p15, 0, r3, c0, c0, 0	@ MIDR: architecture 0xF = identification registers
	and	r3, r3, #0x000f0000
	cmp	r3, #0x000f0000
	bne	1f
	mrc	p15, 0, r3, c0, c1, 1	@ ID_PFR1: generic timer
	tst	r3, #0x000f0000
	beq	1f
	isb
	mrrc	p15, 1, r0, r1, c14	@ CNTVCT
	mov	r2, #1
1:	mov	pc, lr

	@ uint32_t tk_semihost(uint32_t op, const void *arg)
	reader	tk_semihost, armv4t
	push	{r4, lr}		@ lr too: in SVC mode a taken SVC would overwrite it
	svc	0x123456
	pop	{r4, lr}
	bx	lr

	.section .note.GNU-stack, "", %progbits
