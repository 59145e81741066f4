@ Integer division helpers of the ARM run-time ABI, for ARMv4T and later in A32 state:
@ shift-and-subtract, no clz or divide instructions. A zero divisor branches to
@ __aeabi_idiv0. The 32-bit routines use no stack; none of them touches global data.
#include "asm_func.h"
#include "lib/rt_names.h"

	.arch	armv4t
	.arm
	.syntax	unified
	.text

@ unsigned __aeabi_uidiv(unsigned n, unsigned d): r0 = n / d
@ __aeabi_uidivmod(n, d): r0 = n / d, r1 = n % d
	.section .text.rt_uidiv, "ax", %progbits
	.p2align 2
	func	RT_SYM(__aeabi_uidiv)
	func	RT_SYM(__aeabi_uidivmod)
	cmp	r1, #0
	beq	RT_SYM(__aeabi_idiv0)
.Luidiv_core:				@ r1 != 0; clobbers r2, r3, ip
	mov	r2, r1			@ r2 = divisor shifted up to the dividend's top bit
	mov	r3, #1			@ r3 = quotient bit of r2
1:	cmp	r2, #0x80000000
	cmpcc	r2, r0
	movcc	r2, r2, lsl #1
	movcc	r3, r3, lsl #1
	bcc	1b
	mov	ip, #0
2:	cmp	r0, r2
	subcs	r0, r0, r2
	orrcs	ip, ip, r3
	movs	r3, r3, lsr #1
	movne	r2, r2, lsr #1
	bne	2b
	mov	r1, r0
	mov	r0, ip
	bx	lr
	endfunc	RT_SYM(__aeabi_uidiv)
	endfunc	RT_SYM(__aeabi_uidivmod)

@ int __aeabi_idiv(int n, int d): r0 = n / d (rounded towards zero)
@ __aeabi_idivmod(n, d): r0 = n / d, r1 = n % d (sign of n)
	func	RT_SYM(__aeabi_idiv)
	func	RT_SYM(__aeabi_idivmod)
	cmp	r1, #0
	beq	RT_SYM(__aeabi_idiv0)
	push	{r4, lr}
	eor	r4, r0, r1
	and	r4, r4, #0x80000000	@ bit 31: quotient negative
	orr	r4, r4, r0, lsr #31	@ bit 0: remainder negative
	cmp	r0, #0
	rsblt	r0, r0, #0
	cmp	r1, #0
	rsblt	r1, r1, #0
	bl	.Luidiv_core
	tst	r4, #0x80000000
	rsbne	r0, r0, #0
	tst	r4, #1
	rsbne	r1, r1, #0
	pop	{r4, lr}
	bx	lr
	endfunc	RT_SYM(__aeabi_idiv)
	endfunc	RT_SYM(__aeabi_idivmod)

@ __aeabi_uldivmod(uint64 n in r0:r1, uint64 d in r2:r3):
@ quotient in r0:r1, remainder in r2:r3 (low word first)
	.section .text.rt_uldivmod, "ax", %progbits
	.p2align 2
	func	RT_SYM(__aeabi_uldivmod)
	orrs	ip, r2, r3
	beq	RT_SYM(__aeabi_idiv0)
	orrs	ip, r1, r3
	bne	1f
	@ Both fit 32 bits.
	mov	r1, r2
	push	{r4, lr}
	bl	.Luidiv_core
	mov	r2, r1
	mov	r1, #0
	mov	r3, #0
	pop	{r4, lr}
	bx	lr
1:	push	{r4, r5, r6, lr}
	mov	r4, #0			@ r4:r5 = remainder, filled from the top of n
	mov	r5, #0
	mov	r6, #64
2:	adds	r0, r0, r0		@ shift remainder:n left by one; n becomes the quotient
	adcs	r1, r1, r1
	adcs	r4, r4, r4
	adcs	r5, r5, r5
	bcs	3f			@ remainder reached 2^64: larger than any divisor
	cmp	r5, r3
	cmpeq	r4, r2
	bcc	4f
3:	subs	r4, r4, r2
	sbc	r5, r5, r3
	orr	r0, r0, #1
4:	subs	r6, r6, #1
	bne	2b
	mov	r2, r4
	mov	r3, r5
	pop	{r4, r5, r6, lr}
	bx	lr
	endfunc	RT_SYM(__aeabi_uldivmod)

	.section .note.GNU-stack, "", %progbits
