// enter_boot_path_from_uefi(r0 = kernel destination, r1 = device tree, r2 = tree size):
// the UEFI stub's last call, after boot services are gone. Brings the processor into the
// state that entry_no_overlap expects and joins the classic path there. Never returns.
#include "asm_func.h"
#include "cp15.h"
#include "image_layout.h"

	.syntax unified
	.arm
	.section .text.uefi_reentry, "ax"

	func enter_boot_path_from_uefi
	mov r4, r0			// destination, caches_deferred clear
	mov r8, r1			// device tree
	mov r5, r2			// tree size, kept by the cache routines and the stub

	// The code from cache_dispatch to here may still sit dirty in the data cache.
	adr r0, reentry_clean_start
	ldr r1, [r0]
	add r0, r0, r1
	adr r1, reentry_end
	bl clean_invalidate_caches

	// The hand-over reads the entry mode from the SPSR.
	mrs r0, cpsr
	msr spsr_cxsf, r0
	and r1, r0, #PSR_MODE_MASK
	cmp r1, #PSR_MODE_HYP
	bne 3f

	.arch armv7-a
	.arch_extension virt
	bl align_image_for_hyp		// HVBAR needs 32-byte-aligned tables; keeps r4, r5, r8
	mrc CP15_HSCTLR(r1)
	tst r1, #SCTLR_M
	beq 1f
	// HYP MMU on: stay in HYP with the caches on; exceptions in A32.
	bic r1, r1, #HSCTLR_TE
	mcr CP15_HSCTLR(r1)
	adr r0, reentry_kernel_hyp_vectors
	ldr r1, [r0]
	add r0, r0, r1
	mcr CP15_HVBAR(r0)
	isb
	b 4f

	// HYP MMU off: install the stub and drop to SVC, A, I and F masked.
1:	mov r6, r4
	bl install_hyp_handler		// changes r4 and r7
	mov r4, r6
	mrs r0, cpsr
	bic r0, r0, #PSR_MODE_MASK
	orr r0, r0, #PSR_SVC_MASKED
	orr r0, r0, #PSR_A_BIT
	msr spsr_cxsf, r0
	adr r1, 2f
	msr ELR_hyp, r1
	eret
2:	mov r0, #PSR_MODE_HYP
	msr spsr_cxsf, r0		// the hand-over returns to HYP
	orr r4, r4, #CACHES_DEFERRED
	b 4f
	.arch armv4t

	// Not HYP: caches count as on when the MMU is.
3:	mrc CP15_SCTLR(r1)
	tst r1, #SCTLR_M
	orreq r4, r4, #CACHES_DEFERRED

4:	mov r0, r8
	add r1, r8, r5
	bl clean_invalidate_caches	// the device tree
	adr r0, reentry_stack_top
	ldr r1, [r0]
	add sp, r0, r1
	mov r5, #0
	mov r7, #MACHINE_NUMBER_UEFI
	b entry_no_overlap

reentry_clean_start:
	.word cache_dispatch - reentry_clean_start
reentry_kernel_hyp_vectors:
	.word kernel_start_hyp_vectors - reentry_kernel_hyp_vectors
reentry_stack_top:
	.word _stack_top - reentry_stack_top
reentry_end:
	endfunc enter_boot_path_from_uefi
