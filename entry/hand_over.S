// The hand-over to the kernel and the image's own HYP vectors for it.
#include "asm_func.h"
#include "cp15.h"
#include "image_layout.h"

	.syntax unified
	.arm
	.section .text.hand_over, "ax"

	// HVC from SVC arrives at slot 5, HVC issued in HYP at slot 2.
	.balign HYP_VECTOR_ALIGN
	func kernel_start_hyp_vectors
	b .				// reserved
	b .				// undefined instruction
	b hyp_mmu_off_then_hand_over	// hypervisor call from HYP
	b .				// prefetch abort
	b .				// data abort
	b hand_over_to_kernel		// hyp trap
	b .				// IRQ
	b .				// FIQ
	endfunc kernel_start_hyp_vectors

	// r0 = 0, r1 = machine number, r2 = boot parameters; jump to the destination.
	func hand_over_to_kernel
	mov r0, #0
	mov r1, r7
	mov r2, r8
	mov pc, r4
	endfunc hand_over_to_kernel

	// In HYP: HYP MMU and data cache off, then the hand-over.
	func hyp_mmu_off_then_hand_over
	.arch armv7-a
	mrc CP15_HSCTLR(r0)
	bic r0, r0, #(SCTLR_M | SCTLR_C)
	mcr CP15_HSCTLR(r0)
	isb
	.arch armv4t
	b hand_over_to_kernel
	endfunc hyp_mmu_off_then_hand_over
