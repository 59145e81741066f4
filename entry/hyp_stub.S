// Hypervisor stub: lets the image work in SVC after a start in HYP and still enter the
// kernel in HYP. No stack anywhere; HYP-only instructions run only in HYP mode.
#include "asm_func.h"
#include "cp15.h"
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
	mcr CP15_HVBAR(r4)
	mov r4, #0
	mcr CP15_HCR(r4)		// no traps, no stage 2, nothing routed to HYP
	mcr CP15_HCPTR(r4)
	mcr CP15_HSTR(r4)
	mcr CP15_HSCTLR(r4)		// MMU and caches off, A32, little-endian
	mrc CP15_HDCR(r4)
	and r4, r4, #HDCR_HPMN		// keep HPMN only
	mcr CP15_HDCR(r4)
	mrc CP15_SCTLR(r4)
	orr r4, r4, #SCTLR_CP15BEN
	bic r4, r4, #(SCTLR_ITD | SCTLR_SED)
	bic r4, r4, #(SCTLR_WXN | SCTLR_UWXN)
	mcr CP15_SCTLR(r4)
	mrc CP15_MIDR(r4)
	mcr CP15_VPIDR(r4)
	mrc CP15_MPIDR(r4)
	mcr CP15_VMPIDR(r4)
	mrc CP15_ID_PFR1(r4)
	tst r4, #0xF0000000		// GIC system-register interface?
	beq 1f
	mrc CP15_ICC_HSRE(r4)
	orr r4, r4, #(ICC_HSRE_SRE | ICC_HSRE_ENABLE)
	mcr CP15_ICC_HSRE(r4)
	isb
	mrc CP15_ICC_HSRE(r4)
	tst r4, #ICC_HSRE_SRE
	movne r4, #0
	mcrne CP15_ICH_HCR(r4)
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
1:	mcr CP15_HVBAR(r1)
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
