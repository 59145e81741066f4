// Start-up and calling shims of the cache test harness. The shims give the cache routines
// the registers they expect and keep everything the C code needs (the routines use no
// stack and may change most registers).
	.syntax unified
	.arm
	.arch armv4t
	.section .text.start, "ax"
	.globl _start
_start:
	ldr sp, =__stack_top
	bl harness_main
	// semihosting SYS_EXIT_EXTENDED with the code main returned
	.globl harness_exit
harness_exit:
	adr r1, exit_block
	str r0, [r1, #4]
	mov r0, #0x20
	svc 0x123456
1:	b 1b
exit_block:
	.word 0x20026, 0

	.text
// uint32_t call_build_table(uint32_t dest, uint32_t attr, void *routine): r3 on return.
	.globl call_build_table
call_build_table:
	push {r4-r11, lr}
	mov r4, r0
	mov r6, r1
	mov lr, pc
	mov pc, r2
	mov r0, r3
	pop {r4-r11, pc}

// uint32_t call_row_for_midr(uint32_t midr): the row the dispatcher chose for this main ID.
// Runs the row's flush slot with caches_deferred set, which touches no data cache and
// leaves r12 pointing at the row.
	.globl call_row_for_midr
call_row_for_midr:
	push {r4-r11, lr}
	mov r9, r0
	mov r4, #1
	mov r3, #16
	bl cache_table_search
	mov r0, r12
	pop {r4-r11, pc}

// uint32_t call_turn_on(uint32_t dest): r3 on return (the table base on MMU cores).
	.globl call_turn_on
call_turn_on:
	push {r4-r11, lr}
	mov r4, r0
	mov r3, #0
	bl turn_caches_on
	mov r0, r3
	pop {r4-r11, pc}

	.globl call_turn_off
call_turn_off:
	push {r4-r11, lr}
	bl turn_caches_off
	pop {r4-r11, pc}

// void call_flush(uint32_t start, uint32_t end, uint32_t deferred)
	.globl call_flush
call_flush:
	push {r4-r11, lr}
	mov r4, r2
	bl clean_invalidate_caches
	pop {r4-r11, pc}

// Register-contract check: uint32_t call_preserves(void (*entry)(), uint32_t r4_value)
// runs an entry point with distinct values in r4-r8, r10, r11 and returns a bit mask of
// those that changed (bit n = rn, bit 13 = sp). The caller knows which of them the entry
// point must keep. For a flush the range is 64 bytes at r4.
	.globl call_preserves
call_preserves:
	push {r4-r11, lr}
	ldr r2, =saved
	str r1, [r2, #0]
	str sp, [r2, #4]
	mov r12, r0
	mov r4, r1
	ldr r5, =0x55555555
	ldr r6, =0x66666666
	ldr r7, =0x77777777
	ldr r8, =0x88888888
	ldr r10, =0xAAAAAAAA
	ldr r11, =0xBBBBBBBB
	bic r0, r4, #1
	add r1, r0, #64
	mov lr, pc
	mov pc, r12
	ldr r2, =saved
	ldr r3, [r2, #4]
	mov r0, #0
	cmp sp, r3
	orrne r0, r0, #1 << 13
	mov sp, r3
	ldr r3, [r2, #0]
	cmp r4, r3
	orrne r0, r0, #1 << 4
	.macro kept reg, value, bit
	ldr r2, =\value
	cmp \reg, r2
	orrne r0, r0, #1 << \bit
	.endm
	kept r5, 0x55555555, 5
	kept r6, 0x66666666, 6
	kept r7, 0x77777777, 7
	kept r8, 0x88888888, 8
	kept r10, 0xAAAAAAAA, 10
	kept r11, 0xBBBBBBBB, 11
	pop {r4-r11, pc}
	.ltorg
	.data
saved:
	.word 0, 0

// Exception vectors for the runs on processors at RAM address 0: an undefined instruction
// or an abort is reported (harness_trap(kind, address)) instead of hanging QEMU.
	.text
	.globl install_trap_vectors
install_trap_vectors:
	mov r0, #0
	ldr r1, =0xE59FF018		// ldr pc, [pc, #24]: each slot jumps through the word 32 on
	mov r2, #8
1:	str r1, [r0], #4
	subs r2, r2, #1
	bne 1b
	adr r1, trap_handlers
	mov r2, #8
2:	ldr r3, [r1], #4
	str r3, [r0], #4
	subs r2, r2, #1
	bne 2b
	mov pc, lr
trap_handlers:
	.word trap_other, trap_undef, trap_other, trap_pabt, trap_dabt, trap_other, trap_other, trap_other
trap_undef:
	mov r0, #1
	sub r1, lr, #4
	b trap_report
trap_pabt:
	mov r0, #2
	sub r1, lr, #4
	b trap_report
trap_dabt:
	mov r0, #3
	sub r1, lr, #8
	b trap_report
trap_other:
	mov r0, #4
	mov r1, lr
trap_report:
	ldr sp, =__trap_stack_top
	bl harness_trap
3:	b 3b
	.ltorg

// void call_eviction(uint32_t midr, uint32_t deferred): the eviction flush with r9 = midr
// as the dispatcher would pass it; a value equal to the cache type register stands for a
// core without one.
	.text
	.globl call_eviction
call_eviction:
	push {r4-r11, lr}
	mov r9, r0
	mov r4, r1
	bl clean_invalidate_by_eviction
	pop {r4-r11, pc}
