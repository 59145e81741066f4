// boot_entry: the classic entry at 0x1000, which the header's branch reaches.
//
// State lives in registers from the first instruction to the hand-over:
//   r4  kernel destination; bit 0 set = caches not yet on (caches_deferred)
//   r5  0 at entry_no_overlap; start of the copied block during the copy
//   r6  end of the loaded data (overlap test, copy); the copy's displacement afterwards
//   r7  machine number            r8  boot-parameter pointer (device tree or anything)
//   r9  CPSR at entry, then the decompressed size
//   r10 overlap limits, copy target
//   sp  the image's own stack top; the arena starts there
// Only memory_start_from_tree, run_payload_decompression and report_bad_size_word use the
// stack (AAPCS).
#include "asm_func.h"
#include "cp15.h"
#include "image_layout.h"

	.syntax unified
	.arm
	.section .text.boot_entry, "ax"

	func boot_entry
	// 1. Entry mode, hypervisor stub; in HYP the vector tables first get their alignment.
	mrs r9, cpsr
	and r0, r9, #PSR_MODE_MASK
	cmp r0, #PSR_MODE_HYP
	bne entry_hyp_aligned
	adr lr, entry_hyp_aligned

	// align_image_for_hyp, in HYP only: HVBAR ignores bits 4:0, so when the image's
	// 32-byte boundaries (its two vector tables among them) are not 32-byte boundaries in
	// memory, move [entry_hyp_aligned, header_end) down by the excess, into the image's own
	// headers, and return into the moved code (lr - excess). Keeps r1, r2, r4, r5, r8, r9
	// and sp; changes r0, r3, r6, r7, r10-r12 and flags. Nothing below entry_hyp_aligned
	// runs again after the move.
	.arch armv7-a
	func align_image_for_hyp
	adr r10, entry_hyp_aligned
	ands r12, r10, #(HYP_VECTOR_ALIGN - 1)	// the excess
	moveq pc, lr
	ldr r11, link_loaded_end
	add r11, r11, r10		// end of the loaded data
	sub r12, r10, r12
1:	ldmia r10!, {r0, r3, r6, r7}	// upwards: the target lies below the source
	stmia r12!, {r0, r3, r6, r7}
	cmp r10, r11
	blo 1b
	sub r10, r10, r12		// the excess again
	adr r0, entry_hyp_aligned
	sub r0, r0, r10
	mrc CP15_CTR(r3)		// smallest data-cache line
	ubfx r3, r3, #CTR_DMINLINE_SHIFT, #4
	mov r6, #4
	lsl r6, r6, r3
	sub r3, r6, #1
	bic r0, r0, r3
2:	mcr CP15_DCCIMVAC(r0)		// over the moved code and data
	add r0, r0, r6
	cmp r0, r12
	blo 2b
	dsb
	mov r0, #0
	mcr CP15_ICIALLU(r0)
	mcr CP15_BPIALL(r0)
	dsb
	isb
	sub pc, lr, r10
	.arch armv4t
	endfunc align_image_for_hyp
link_loaded_end:
	.word header_end - entry_hyp_aligned
	// The move overwrites up to 28 bytes below entry_hyp_aligned: none of the code above.
	.space HYP_VECTOR_ALIGN - 4
	.balign HYP_VECTOR_ALIGN
entry_hyp_aligned:
	bl install_hyp_handler		// changes r4 and r7 only
	mov r7, r1
	mov r8, r2

	// 2. User mode: ask the semihosting monitor for SVC.
	tst r9, #3
	moveq r0, #SEMIHOSTING_ENTER_SVC
	svceq 0x123456

	// 3. SVC with IRQ and FIQ masked, every other bit kept.
	mrs r0, cpsr
	bic r0, r0, #PSR_MODE_MASK
	orr r0, r0, #PSR_SVC_MASKED
	mrs r1, cpsr
	and r1, r1, #PSR_MODE_MASK
	cmp r1, #PSR_MODE_HYP
	bne 1f
	orr r0, r0, #PSR_A_BIT
	msr spsr_cxsf, r0
	adr r1, 2f
	.arch armv7-a
	.arch_extension virt
	msr ELR_hyp, r1
	eret
	.arch armv4t
	// r8 and r9 are banked in FIQ mode: carry them across in r2 (still the loader's r2)
	// and r3.
1:	mov r3, r9
	msr cpsr_c, r0
	mov r8, r2
	mov r9, r3
2:	msr spsr_cxsf, r9		// the entry mode, read back at the copy and the hand-over

	// 4. Start of RAM: the 128 MiB block we run in, checked against the device tree.
	mov r0, pc
	and r0, r0, #RAM_GUESS_MASK
	adr r1, link_stack_top
	ldr sp, [r1]
	add sp, sp, r1
	mov r1, r8
	bl memory_start_from_tree
	add r4, r0, #KERNEL_LOAD_OFFSET

	// 5. Caches now, unless the section table below r4 could land on the image.
cache_decision:
	adr r0, cache_decision
	ldr r1, link_defer_end
	add r1, r1, r0
	cmp r4, r0
	bls 3f
	cmp r4, r1
	orrlo r4, r4, #CACHES_DEFERRED
	blo entry_resume_after_copy
3:	bl turn_caches_on

	// 6. A copy restarts here.
	global_label entry_resume_after_copy
	adr r0, link_stack_top
	ldr sp, [r0]
	add sp, sp, r0
	ldr r6, link_header_end
	add r6, r6, r0
	adr r0, link_size_word
	ldr r1, [r0]
	add r0, r0, r1
	bl read_size_word		// r9 = decompressed size
	mov r5, #0

	// 7. Overlap test: done when the kernel ends below this point or starts above
	// the stack, arena and section table. A kernel end past 4 GiB is no end.
	add r10, sp, #NO_OVERLAP_SPAN
	cmp r4, r10
	bhs entry_no_overlap
	adds r10, r4, r9
	bcs report_bad_size_word
	adr r0, entry_no_overlap
	cmp r10, r0
	bls entry_no_overlap

	// 8. Copy the image above the kernel's end, then restart in the copy; the copy and
	// its arena must end below 4 GiB.
	adds r10, r10, #RELOCATION_GAP
	bcs report_bad_size_word
	bic r10, r10, #0xFF
	adr r5, entry_resume_after_copy
	bic r5, r5, #31
	sub r0, r10, r5
	add r1, sp, #ARENA_SIZE
	adds r0, r0, r1
	bcs report_bad_size_word
	mrs r0, spsr
	and r0, r0, #PSR_MODE_MASK
	cmp r0, #PSR_MODE_HYP
	bne 4f
	adr r0, link_hyp_handler_vectors	// the stub's vectors as they will lie in the copy
	ldr r1, [r0]
	add r0, r0, r1
	sub r0, r0, r5
	add r0, r0, r10
	bl request_hyp_vector_base
4:	sub r9, r6, r5
	add r9, r9, #31
	bic r9, r9, #31
	add r6, r5, r9			// source end
	add r9, r10, r9			// target end
5:	ldmdb r6!, {r0-r3, r10, r11, r12, lr}
	stmdb r9!, {r0-r3, r10, r11, r12, lr}
	cmp r6, r5
	bhi 5b
	sub r6, r9, r5			// displacement; r9 = target
	mov r0, r9
	add r1, sp, r6
	bl clean_invalidate_caches	// keeps r4-r8
	adr r0, entry_resume_after_copy
	add pc, r0, r6

	// 9. GOT fix-up. The UEFI re-entry joins here.
	global_label entry_no_overlap
	adr r12, entry_link_table
	ldmia r12, {r1, r2, r3, r10, r11}	// self, bss start, bss end, GOT start, GOT end
	subs r0, r12, r1			// displacement
	cmpeq r5, #0
	beq clear_zero_data
	add r2, r2, r0
	add r3, r3, r0
	add r10, r10, r0
	add r11, r11, r0
6:	cmp r10, r11
	bhs 8f
	ldr r1, [r10]
	add r1, r1, r0
	cmp r1, r2
	blo 7f
	cmp r1, r3
	addlo r1, r1, r5
7:	str r1, [r10], #4
	b 6b
8:	add r2, r2, r5
	add r3, r3, r5

	// 10. Clear [r2, r3), 16 bytes a pass, the tail a word at a time.
clear_zero_data:
	mov r0, #0
	mov r1, #0
	mov r10, #0
	mov r11, #0
9:	sub r12, r3, r2
	cmp r12, #16
	stmiahs r2!, {r0, r1, r10, r11}
	bhs 9b
10:	cmp r2, r3
	strlo r0, [r2], #4
	blo 10b

	// 11. Deferred caches.
	tst r4, #CACHES_DEFERRED
	bicne r4, r4, #CACHES_DEFERRED
	blne turn_caches_on

	// 12. Decompress to r4; the arena is the 64 KiB above the stack top.
	mov r0, r4
	mov r1, sp
	add r2, sp, #ARENA_SIZE
	bl run_payload_decompression

	// 13. Clean the kernel out of the caches, then caches and MMU off.
	adr r0, link_size_word
	ldr r1, [r0]
	add r0, r0, r1
	bl read_size_word
	mov r0, r4
	add r1, r4, r9
	bl clean_invalidate_caches
	bl turn_caches_off

	// 14. Entered in HYP: back to HYP through our own vectors (slot 5 from SVC; slot 2
	// when already running in HYP).
	mrs r0, spsr
	and r0, r0, #PSR_MODE_MASK
	cmp r0, #PSR_MODE_HYP
	bne hand_over_to_kernel
	adr r0, link_kernel_hyp_vectors
	ldr r1, [r0]
	add r0, r0, r1
	bl request_hyp_vector_base
	.arch armv7-a
	.arch_extension virt
	hvc #0
	.arch armv4t
11:	b 11b

	// r9 = the unaligned little-endian word at r0. Changes r1.
read_size_word:
	ldrb r9, [r0]
	ldrb r1, [r0, #1]
	orr r9, r9, r1, lsl #8
	ldrb r1, [r0, #2]
	orr r9, r9, r1, lsl #16
	ldrb r1, [r0, #3]
	orr r9, r9, r1, lsl #24
	mov pc, lr
	endfunc boot_entry

	// Words 2-5 hold link addresses (boot_entry is linked at IMAGE_HEADERS_SIZE);
	// words 6-9 are distances, valid wherever the image runs.
	.align 2
	object entry_link_table
	.word IMAGE_HEADERS_SIZE + (entry_link_table - boot_entry)
	.word _bss_start - boot_entry + IMAGE_HEADERS_SIZE
	.word _bss_end - boot_entry + IMAGE_HEADERS_SIZE
	.word _got_start - boot_entry + IMAGE_HEADERS_SIZE
	.word _got_end - boot_entry + IMAGE_HEADERS_SIZE
link_stack_top:
	.word _stack_top - link_stack_top
link_header_end:
	.word header_end - link_stack_top
link_defer_end:
	.word _bss_end + CACHE_DEFER_MARGIN - cache_decision
link_size_word:
	.word decompressed_size_word - link_size_word
	endobject entry_link_table

link_hyp_handler_vectors:
	.word hyp_handler_vectors - link_hyp_handler_vectors
link_kernel_hyp_vectors:
	.word kernel_start_hyp_vectors - link_kernel_hyp_vectors
