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
	reader	tk_read_id_pfr1, armv7-a
	mrc	p15, 0, r0, c0, c1, 1
	bx	lr
	reader	tk_read_hsctlr, armv7-a
	mrc	p15, 4, r0, c1, c0, 0
	bx	lr
	reader	tk_read_cntfrq, armv7-a
	mrc	p15, 0, r0, c14, c0, 0
	bx	lr
	@ uint64_t tk_read_cntvct(void)
	reader	tk_read_cntvct, armv7-a
	isb
	mrrc	p15, 1, r0, r1, c14
	bx	lr

	@ uint32_t tk_semihost(uint32_t op, const void *arg)
	reader	tk_semihost, armv4t
	push	{r4, lr}		@ lr too: in SVC mode a taken SVC would overwrite it
	svc	0x123456
	pop	{r4, lr}
	bx	lr

	.section .note.GNU-stack, "", %progbits
