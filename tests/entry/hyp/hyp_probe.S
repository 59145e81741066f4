// Runs the hypervisor stub on its own, bare-metal at the start of virt's RAM, and reports
// what it finds through semihosting as key=value lines:
// - started in HYP: install_hyp_handler's register and system-register effects, then in SVC
//   the hypercalls: unknown numbers, the jump, a new vector base;
// - started in SVC: install_hyp_handler leaves everything but r4 alone.
#include "image_layout.h"

	.syntax unified
	.arm
	.arch armv7-a
	.arch_extension virt

	.section .text.start, "ax"
	.globl _start
_start:
	ldr sp, =stack_top
	mrs r0, cpsr
	and r0, r0, #PSR_MODE_MASK
	cmp r0, #PSR_MODE_HYP
	beq hyp_case

	// SVC: install_hyp_handler may change r4 only.
	mrc p15, 0, r0, c1, c0, 0
	ldr r1, =saved_sctlr
	str r0, [r1]
	bl set_markers
	bl install_hyp_handler
	bl count_changed
	push {r2}
	ldr r0, =k_svc_changed
	bl report
	pop {r1}
	ldr r0, =k_svc_r7_changed
	bl report
	mrc p15, 0, r1, c1, c0, 0
	ldr r0, =saved_sctlr
	ldr r0, [r0]
	eor r1, r1, r0
	ldr r0, =k_svc_sctlr_diff
	bl report
	b exit

hyp_case:
	// With the GIC system registers: ICH_HCR non-zero beforehand, so that its clear shows.
	mrc p15, 0, r0, c0, c1, 1	// ID_PFR1
	tst r0, #0xF0000000
	movne r0, #1
	mcrne p15, 4, r0, c12, c11, 0	// ICH_HCR.En
	bl set_markers
	bl install_hyp_handler
	bl count_changed
	ldr r0, =k_hyp_changed
	bl report
	mrc p15, 0, r1, c0, c1, 1
	lsr r1, r1, #28
	ldr r0, =k_gic_sysregs
	bl report
	mrc p15, 0, r1, c0, c1, 1
	tst r1, #0xF0000000
	beq 1f
	mrc p15, 4, r1, c12, c9, 5	// ICC_HSRE
	and r1, r1, #9
	ldr r0, =k_icc_hsre_bits
	bl report
	mrc p15, 4, r1, c12, c11, 0	// ICH_HCR
	ldr r0, =k_ich_hcr
	bl report
1:
	mrc p15, 4, r1, c12, c0, 0
	ldr r2, =hyp_handler_vectors
	sub r1, r1, r2
	ldr r0, =k_hvbar_minus_stub
	bl report
	mrc p15, 4, r1, c1, c1, 0
	ldr r0, =k_hcr
	bl report
	mrc p15, 4, r1, c1, c1, 2
	ldr r0, =k_hcptr
	bl report
	mrc p15, 4, r1, c1, c1, 3
	ldr r0, =k_hstr
	bl report
	mrc p15, 4, r1, c1, c0, 0
	ldr r0, =k_hsctlr
	bl report
	mrc p15, 4, r1, c1, c1, 1
	bic r1, r1, #0x1F
	ldr r0, =k_hdcr_high
	bl report
	mrc p15, 0, r1, c1, c0, 0
	ldr r2, =((1 << 5) | (3 << 7) | (3 << 19))
	and r1, r1, r2
	ldr r0, =k_sctlr_bits
	bl report
	mrc p15, 0, r1, c0, c0, 0
	mrc p15, 4, r2, c0, c0, 0
	eor r1, r1, r2
	ldr r0, =k_vpidr_diff
	bl report
	mrc p15, 0, r1, c0, c0, 5
	mrc p15, 4, r2, c0, c0, 5
	eor r1, r1, r2
	ldr r0, =k_vmpidr_diff
	bl report

	// To SVC, as the classic entry does.
	mrs r0, cpsr
	bic r0, r0, #PSR_MODE_MASK
	orr r0, r0, #PSR_SVC_MASKED
	orr r0, r0, #PSR_A_BIT
	msr spsr_cxsf, r0
	adr r0, in_svc
	msr ELR_hyp, r0
	eret

in_svc:
	ldr sp, =svc_stack_top
	// Unknown hypercalls: 0x0badca11, nothing else changed.
	mov r0, #2
	bl bad_call
	ldr r0, =k_call2
	bl report
	mvn r0, #0
	bl bad_call
	ldr r0, =k_call_ffffffff
	bl report

	// The jump: continues at r1 in HYP; ELR_hyp still leads back here.
	adr r0, jump_target
	bl request_hyp_jump
	mov r1, #1
	ldr r0, =k_jump_returned
	bl report

	// A new vector base, then a hypercall that must arrive there.
	adr r0, probe_vectors
	bl request_hyp_vector_base
	mov r1, r0
	ldr r0, =k_set_base_result
	bl report
	hvc #0
	b exit

jump_target:
	mrs r1, cpsr
	and r1, r1, #PSR_MODE_MASK
	ldr r0, =k_jump_mode
	bl report
	eret

	.balign 32
probe_vectors:
	.rept 5
	b .
	.endr
	b probe_trap
	b .
	b .
probe_trap:
	mrc p15, 4, r1, c12, c0, 0
	adr r2, probe_vectors
	sub r1, r1, r2
	ldr r0, =k_trap_hvbar_minus_probe
	bl report
	b exit

// r0 = call number; HVC with markers in r1-r12; returns r1 = the number of registers
// other than r0 that changed, plus 0x100 when r0 is not HYP_BAD_CALL.
bad_call:
	push {r4-r11, lr}
	ldr r1, =call_number
	str r0, [r1]
	bl set_markers
	ldr r0, =call_number
	ldr r0, [r0]
	hvc #0
	ldr lr, =HYP_BAD_CALL
	cmp r0, lr
	movne r0, #0x100
	moveq r0, #0
	.irp reg, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12
	ldr lr, =(0x11110000 + \reg)
	cmp r\reg, lr
	addne r0, r0, #1
	.endr
	mov r1, r0
	pop {r4-r11, pc}

// r0-r12 = 0x11110000 + register number.
set_markers:
	ldr r0, =0x11110000
	.irp reg, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12
	add r\reg, r0, #\reg
	.endr
	mov pc, lr

// r1 = how many of r0-r3, r5, r6, r8-r12 differ from their markers; r2 = 1 when r7 does.
count_changed:
	push {lr}
	mov lr, #0
	ldr r4, =0x11110000
	cmp r0, r4
	addne lr, lr, #1
	.irp reg, 1, 2, 3, 5, 6, 8, 9, 10, 11, 12
	ldr r4, =(0x11110000 + \reg)
	cmp r\reg, r4
	addne lr, lr, #1
	.endr
	ldr r4, =0x11110007
	subs r2, r7, r4
	movne r2, #1
	mov r1, lr
	pop {pc}

// report(r0 = key, r1 = value): "key=0xVALUE\n" on the semihosting console.
report:
	push {r4-r6, lr}
	ldr r4, =line
1:	ldrb r5, [r0], #1
	cmp r5, #0
	strbne r5, [r4], #1
	bne 1b
	mov r5, #'='
	strb r5, [r4], #1
	mov r5, #'0'
	strb r5, [r4], #1
	mov r5, #'x'
	strb r5, [r4], #1
	mov r6, #28
2:	mov r5, r1, lsr r6
	and r5, r5, #15
	cmp r5, #10
	addlo r5, r5, #'0'
	addhs r5, r5, #('a' - 10)
	strb r5, [r4], #1
	subs r6, r6, #4
	bpl 2b
	mov r5, #'\n'
	strb r5, [r4], #1
	mov r5, #0
	strb r5, [r4]
	mov r0, #0x04			// SYS_WRITE0
	ldr r1, =line
	svc 0x123456
	pop {r4-r6, pc}

exit:
	mov r0, #0x20			// SYS_EXIT_EXTENDED
	ldr r1, =exit_block
	svc 0x123456
	b .

	.ltorg
k_svc_changed:		.asciz "svc.changed"
k_svc_r7_changed:	.asciz "svc.r7_changed"
k_svc_sctlr_diff:	.asciz "svc.sctlr_diff"
k_hyp_changed:		.asciz "hyp.changed"
k_hvbar_minus_stub:	.asciz "hvbar_minus_stub"
k_gic_sysregs:		.asciz "gic_sysregs"
k_icc_hsre_bits:	.asciz "icc_hsre_bits"
k_ich_hcr:		.asciz "ich_hcr"
k_hcr:			.asciz "hcr"
k_hcptr:		.asciz "hcptr"
k_hstr:			.asciz "hstr"
k_hsctlr:		.asciz "hsctlr"
k_hdcr_high:		.asciz "hdcr_high"
k_sctlr_bits:		.asciz "sctlr_bits"
k_vpidr_diff:		.asciz "vpidr_diff"
k_vmpidr_diff:		.asciz "vmpidr_diff"
k_call2:		.asciz "call2.changed"
k_call_ffffffff:	.asciz "call_ffffffff.changed"
k_jump_mode:		.asciz "jump.mode"
k_jump_returned:	.asciz "jump.returned"
k_set_base_result:	.asciz "set_base.result"
k_trap_hvbar_minus_probe: .asciz "trap.hvbar_minus_probe"

	.data
	.balign 4
exit_block:	.word 0x20026, 0
saved_sctlr:	.word 0
call_number:	.word 0
line:		.space 64
	.balign 8
		.space 1024
stack_top:
		.space 1024
svc_stack_top:
