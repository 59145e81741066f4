// Hypervisor stub: lets the image work in SVC after a start in HYP and still enter the
// kernel in HYP. No stack anywhere; HYP-only instructions run only in HYP mode.
#include "asm_func.h"
#include "image_layout.h"

	.syntax unified
	.arm
	.section .text.hyp_stub, "ax"

	// install_hyp_handler: in HYP, reset the HYP control registers and point HVBAR at
	// hyp_handler_vectors. Outside HYP it returns at once. Changes only r4 (and flags).
	func install_hyp_handler
	mrs r4, cpsr
	and r4, r4, #PSR_MODE_MASK
	cmp r4, #PSR_MODE_HYP
	movne pc, lr
	.arch armv7-a
	.arch_extension virt
	adr r4, hyp_handler_vectors
	mcr p15, 4, r4, c12, c0, 0	// HVBAR
	mov r4, #0
	mcr p15, 4, r4, c1, c1, 0	// HCR: no traps, no stage 2, nothing routed to HYP
	mcr p15, 4, r4, c1, c1, 2	// HCPTR
	mcr p15, 4, r4, c1, c1, 3	// HSTR
	mcr p15, 4, r4, c1, c0, 0	// HSCTLR: MMU and caches off, A32, little-endian
	mrc p15, 4, r4, c1, c1, 1	// HDCR: keep HPMN only
	and r4, r4, #0x1F
	mcr p15, 4, r4, c1, c1, 1
	mrc p15, 0, r4, c1, c0, 0	// SCTLR: CP15BEN on; ITD, SED, WXN, UWXN off
	orr r4, r4, #(1 << 5)
	bic r4, r4, #(3 << 7)
	bic r4, r4, #(3 << 19)
	mcr p15, 0, r4, c1, c0, 0
	mrc p15, 0, r4, c0, c0, 0	// VPIDR = MIDR
	mcr p15, 4, r4, c0, c0, 0
	mrc p15, 0, r4, c0, c0, 5	// VMPIDR = MPIDR
	mcr p15, 4, r4, c0, c0, 5
	mrc p15, 0, r4, c0, c1, 1	// ID_PFR1: GIC system-register interface?
	tst r4, #0xF0000000
	beq 1f
	mrc p15, 4, r4, c12, c9, 5	// ICC_HSRE |= SRE | Enable
	orr r4, r4, #9
	mcr p15, 4, r4, c12, c9, 5
	isb
	mrc p15, 4, r4, c12, c9, 5
	tst r4, #1
	movne r4, #0
	mcrne p15, 4, r4, c12, c11, 0	// ICH_HCR
1:	isb
	mov pc, lr
	.arch armv4t
	endfunc install_hyp_handler

	// Only slot 5 (Hyp Trap: HVC from a PL1 mode) is live.
	.balign HYP_VECTOR_ALIGN
	func hyp_handler_vectors
	b .				// reserved
	b .				// undefined instruction
	b .				// hypervisor call from HYP
	b .				// prefetch abort
	b .				// data abort
	b serve_hyp_call		// hyp trap
	b .				// IRQ
	b .				// FIQ
	endfunc hyp_handler_vectors

	// r0 = call, r1 = argument. Changes r0 only.
	func serve_hyp_call
	.arch armv7-a
	.arch_extension virt
	cmp r0, #HYP_REQUEST_SET_BASE
	beq 1f
	cmp r0, #HYP_REQUEST_JUMP
	bxeq r1
	ldr r0, =HYP_BAD_CALL
	eret
1:	mcr p15, 4, r1, c12, c0, 0	// HVBAR
	mov r0, #0
	eret
	.ltorg
	.arch armv4t
	endfunc serve_hyp_call

	// request_hyp_vector_base(r0 = base) -> r0. Changes r0 and r1.
	func request_hyp_vector_base
	mov r1, r0
	mov r0, #HYP_REQUEST_SET_BASE
	.arch armv7-a
	.arch_extension virt
	hvc #0
	.arch armv4t
	mov pc, lr
	endfunc request_hyp_vector_base

	// request_hyp_jump(r0 = address): continues at r0 in HYP.
	func request_hyp_jump
	mov r1, r0
	mov r0, #HYP_REQUEST_JUMP
	.arch armv7-a
	.arch_extension virt
	hvc #0
	.arch armv4t
	mov pc, lr
	endfunc request_hyp_jump
