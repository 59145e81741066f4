@ void *memcpy(void *dst, const void *src, size_t n), A32 for ARMv4T: copies upwards from the
@ lowest address, so a destination below an overlapping source is safe. When both pointers
@ sit at the same place in a word, the bytes up to a word boundary go first, then runs of
@ eight words move with one ldm/stm pair, then single words and the last bytes; otherwise
@ it copies byte by byte. No unaligned access.
#include "asm_func.h"
#include "lib/rt_names.h"

	.arch	armv4t
	.arm
	.syntax	unified

	.section .text.rt_memcpy, "ax", %progbits
	.p2align 2
	func	RT_SYM(memcpy)
	mov	ip, r0			@ ip = next destination byte; r0 is the result
	eor	r3, r0, r1
	tst	r3, #3
	bne	.Lcpy_bytes		@ never both aligned
	b	2f
1:	subs	r2, r2, #1		@ one byte towards the word boundary
	bxlo	lr
	ldrb	r3, [r1], #1
	strb	r3, [ip], #1
2:	tst	ip, #3
	bne	1b
	subs	r2, r2, #32		@ r2 = bytes left - 32 from here on
	blo	.Lcpy_words
	push	{r4-r10}
3:	ldmia	r1!, {r3-r10}
	subs	r2, r2, #32
	stmia	ip!, {r3-r10}
	bhs	3b
	pop	{r4-r10}
.Lcpy_words:
	adds	r2, r2, #32 - 4		@ r2 = bytes left - 4
4:	ldrhs	r3, [r1], #4
	strhs	r3, [ip], #4
	subshs	r2, r2, #4
	bhs	4b
	add	r2, r2, #4		@ 0 to 3 bytes left
.Lcpy_bytes:
	subs	r2, r2, #1
	ldrbhs	r3, [r1], #1
	strbhs	r3, [ip], #1
	bhs	.Lcpy_bytes
	bx	lr
	endfunc	RT_SYM(memcpy)

	.section .note.GNU-stack, "", %progbits
