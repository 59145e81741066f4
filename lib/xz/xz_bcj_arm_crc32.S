@ xz::bcj_arm_crc32_words(uint8_t *buf, size_t words, const crc32_slices *s): the ARM
@ branch converter over `words` whole words at the 4-byte aligned buf, in one pass with
@ the CRC-32 of the result, four bytes a step; returns the CRC register (not inverted).
@ ARMv4T A32; the C version in xz_bcj_arm.cpp is the reference.
#define FN _ZN2xz19bcj_arm_crc32_wordsEPhjPKNS_12crc32_slicesE

	.arch	armv4t
	.arm
	.syntax	unified
	.section .text.FN, "ax", %progbits
	.global	FN
#if defined(VOREL_IMAGE)
	.hidden	FN
#endif
	.type	FN, %function
	.p2align 2
@ r0 p, r1 end, r3 CRC register, r12 word, lr scratch; slices: r4 crc32_lut (byte 3),
@ r2 s->t[0] (byte 2), r6 s->t[1] (byte 1), r7 s->t[2] (byte 0); r8 0xFF, r9 0xEB, r10 buf - 4.
@ One word at r0 into r3, r0 advanced. A BL goes to .Lbl\n, which makes its target
@ relative to its own place and comes back to .Lcrc\n.
.macro	WORD n
	ldr	r12, [r0], #4
	cmp	r9, r12, lsr #24
	beq	.Lbl\n
.Lcrc\n:
	eor	r12, r12, r3
	and	r3, r12, #0xFF
	ldr	r3, [r7, r3, lsl #2]
	and	lr, r8, r12, lsr #8
	ldr	lr, [r6, lr, lsl #2]
	eor	r3, r3, lr
	and	lr, r8, r12, lsr #16
	ldr	lr, [r2, lr, lsl #2]
	eor	r3, r3, lr
	mov	lr, r12, lsr #24
	ldr	lr, [r4, lr, lsl #2]
	eor	r3, r3, lr
.endm

@ The word at offset i: low 24 bits -= i / 4 + 2.
.macro	BL_TARGET n
.Lbl\n:
	sub	lr, r0, r10
	sub	r12, r12, lr, lsr #2
	bic	r12, r12, #0xFF000000
	orr	r12, r12, #0xEB000000
	str	r12, [r0, #-4]
	b	.Lcrc\n
.endm

FN:
	mvn	r3, #0
	cmp	r1, #0
	beq	.Lnone
	push	{r4-r10, lr}
	ldr	r4, .Llut
.Llut_pc:
	add	r4, pc, r4
	add	r6, r2, #1024
	add	r7, r2, #2048
	mov	r8, #0xFF
	mov	r9, #0xEB
	sub	r10, r0, #4
	tst	r1, #1
	add	r1, r0, r1, lsl #2
	bne	.Lodd
.Lpairs:
	WORD 0
.Lodd:
	WORD 1
	cmp	r0, r1
	bne	.Lpairs
	mov	r0, r3
	pop	{r4-r10, lr}
	bx	lr
.Lnone:
	mov	r0, r3
	bx	lr
	BL_TARGET 0
	BL_TARGET 1
	.p2align 2
.Llut:
	.word	crc32_lut - (.Llut_pc + 8)
	.size	FN, . - FN

	.section .note.GNU-stack, "", %progbits
