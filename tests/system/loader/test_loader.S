@ A tiny loader for system tests, started by QEMU through -kernel. The harness fills its
@ parameter block (systest/loader.py), loads the image and a device tree with QEMU's
@ generic loader, and this code sets up the processor as asked and jumps to the entry with
@ r0, r1 and r2 from the block. Position independent; ARMv4 and later, with the v7-only
@ steps used only where they are asked for.
	.arm
	.syntax	unified
	.arch	armv7-a
	.arch_extension virt

	.equ	FLAG_HYP_TO_SVC, 1	@ entered in HYP: drop to SVC first
	.equ	FLAG_MMU_ON, 2		@ SVC: flat section map, MMU, data and instruction caches on
	.equ	FLAG_HYP_MMU_ON, 4	@ HYP: flat long-descriptor map, HSCTLR M, C and I on
	.equ	FLAG_UNMASK, 8		@ clear the IRQ, FIQ and asynchronous-abort masks
	.equ	FLAG_USER, 16		@ jump in user mode (from SVC)
	.equ	FLAG_FIQ, 32		@ jump in FIQ mode (from SVC)

	.text
	.global	loader_start
loader_start:
	b	start
params:
	.word	0x314c5456		@ "VTL1"
p_entry:	.word	0		@ address to jump to
p_r0:	.word	0
p_r1:	.word	0
p_r2:	.word	0
p_flags:	.word	0
p_table:	.word	0		@ translation table (16 KiB aligned) for the MMU flags
p_sp:	.word	0		@ stack pointer at the jump; 0: 4 KiB above this loader

start:
	ldr	r4, p_flags
	mrs	r0, cpsr
	and	r0, r0, #0x1f
	cmp	r0, #0x1a
	bne	in_pl1
	tst	r4, #FLAG_HYP_MMU_ON
	blne	hyp_mmu_on
	tst	r4, #FLAG_HYP_TO_SVC
	beq	jump
	mrs	r0, cpsr
	bic	r0, r0, #0x1f
	orr	r0, r0, #0xd3		@ SVC, IRQ and FIQ masked
	msr	spsr_cxsf, r0		@ SPSR_hyp (the banked form is not allowed from HYP)
	adr	r0, in_pl1
	msr	elr_hyp, r0
	eret

in_pl1:
	tst	r4, #FLAG_MMU_ON
	blne	svc_mmu_on
jump:
	mrs	r0, cpsr
	tst	r4, #FLAG_UNMASK
	bicne	r0, r0, #0x1c0
	tst	r4, #FLAG_USER
	bicne	r0, r0, #0x1f
	orrne	r0, r0, #0x10
	tst	r4, #FLAG_FIQ
	bicne	r0, r0, #0x1f
	orrne	r0, r0, #0x11
	msr	cpsr_cx, r0		@ from here on the mode the entry gets
	ldr	sp, p_sp
	cmp	sp, #0
	adreq	sp, loader_start
	addeq	sp, sp, #0x1000
	ldr	r3, p_entry
	ldr	r0, p_r0
	ldr	r1, p_r1
	ldr	r2, p_r2
	mov	pc, r3

@ Short-descriptor sections, 1 MiB each, all of the address space: full access, normal
@ write-back memory.
svc_mmu_on:
	ldr	r0, p_table
	mov	r1, #0
1:	mov	r2, r1, lsl #20
	orr	r2, r2, #0xc00		@ AP = full access
	orr	r2, r2, #0x0e		@ section, C, B
	str	r2, [r0, r1, lsl #2]
	add	r1, r1, #1
	cmp	r1, #4096
	bne	1b
	mcr	p15, 0, r0, c2, c0, 0	@ TTBR0
	mov	r1, #0
	mcr	p15, 0, r1, c2, c0, 2	@ TTBCR: short descriptors, TTBR0 only
	mvn	r1, #0
	mcr	p15, 0, r1, c3, c0, 0	@ DACR: manager for every domain
	mov	r1, #0
	mcr	p15, 0, r1, c8, c7, 0	@ TLBIALL
	dsb
	isb
	mrc	p15, 0, r1, c1, c0, 0
	orr	r1, r1, #0x1000		@ I
	orr	r1, r1, #0x5		@ M, C
	mcr	p15, 0, r1, c1, c0, 0
	isb
	mov	pc, lr

@ Long descriptors, four 1 GiB blocks: AF set, inner shareable, attribute 0 = normal
@ write-back memory.
hyp_mmu_on:
	ldr	r0, p_table
	mov	r1, #0
1:	mov	r2, r1, lsl #30
	orr	r2, r2, #0x740		@ AF, SH = inner shareable, AP[1] (should be one at PL2)
	orr	r2, r2, #0x1		@ block
	mov	r3, #0
	add	r5, r0, r1, lsl #3
	strd	r2, r3, [r5]
	add	r1, r1, #1
	cmp	r1, #4
	bne	1b
	mov	r1, #0xff
	mcr	p15, 4, r1, c10, c2, 0	@ HMAIR0: attribute 0 = normal write-back
	ldr	r1, =0x80003500		@ HTCR: T0SZ 0, inner shareable, write-back walks
	mcr	p15, 4, r1, c2, c0, 2
	mov	r1, #0
	mcrr	p15, 4, r0, r1, c2	@ HTTBR
	mcr	p15, 4, r1, c8, c7, 0	@ TLBIALLH
	dsb
	isb
	mrc	p15, 4, r1, c1, c0, 0
	orr	r1, r1, #0x1000
	orr	r1, r1, #0x5
	mcr	p15, 4, r1, c1, c0, 0	@ HSCTLR M, C, I
	isb
	mov	pc, lr
	.ltorg
