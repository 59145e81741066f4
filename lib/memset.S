@ void *memset(void *dst, int c, size_t n), A32 for ARMv4T: the bytes up to a word boundary,
@ then runs of eight words with one stm each, then single words and the last bytes.
#include "asm_func.h"
#include "lib/rt_names.h"

	.arch	armv4t
	.arm
	.syntax	unified

	.section .text.rt_memset, "ax", %progbits
	.p2align 2
	func	RT_SYM(memset)
	mov	ip, r0			@ ip = next destination byte; r0 is the result
	and	r1, r1, #0xff
	orr	r1, r1, r1, lsl #8
	orr	r1, r1, r1, lsl #16	@ the byte in all four lanes
	b	2f
1:	subs	r2, r2, #1		@ one byte towards the word boundary
	bxlo	lr
	strb	r1, [ip], #1
2:	tst	ip, #3
	bne	1b
	subs	r2, r2, #32		@ r2 = bytes left - 32 from here on
	blo	.Lset_words
	push	{r4-r9}
	mov	r3, r1
	mov	r4, r1
	mov	r5, r1
	mov	r6, r1
	mov	r7, r1
	mov	r8, r1
	mov	r9, r1
3:	stmia	ip!, {r1, r3-r9}
	subs	r2, r2, #32
	bhs	3b
	pop	{r4-r9}
.Lset_words:
	adds	r2, r2, #32 - 4		@ r2 = bytes left - 4
4:	strhs	r1, [ip], #4
	subshs	r2, r2, #4
	bhs	4b
	add	r2, r2, #4		@ 0 to 3 bytes left
5:	subs	r2, r2, #1
	strbhs	r1, [ip], #1
	bhs	5b
	bx	lr
	endfunc	RT_SYM(memset)

	.section .note.GNU-stack, "", %progbits
