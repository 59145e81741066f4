// System-control coprocessor (CP15) registers and operations by name, for the assembly:
// "mrc CP15_SCTLR(r0)" reads the control register, "mcr CP15_SCTLR(r0)" writes it. Where
// the architecture gives an encoding a name it is that name; operations of older cores
// only are named for what they do. The control-register bits follow.
#ifndef VOREL_CP15_H
#define VOREL_CP15_H

// Identification
#define CP15_MIDR(rt) p15, 0, rt, c0, c0, 0
#define CP15_CTR(rt) p15, 0, rt, c0, c0, 1  // before ARMv6 not always there: reads MIDR
#define CTR_DMINLINE_SHIFT 16  // ARMv7: 4 bits, log2 of the smallest data-cache line in words
#define CP15_MPIDR(rt) p15, 0, rt, c0, c0, 5
#define CP15_ID_PFR1(rt) p15, 0, rt, c0, c1, 1
#define CP15_ID_MMFR0(rt) p15, 0, rt, c0, c1, 4
#define CP15_ID_MMFR1(rt) p15, 0, rt, c0, c1, 5

// Control and translation (MMU cores)
#define CP15_SCTLR(rt) p15, 0, rt, c1, c0, 0
#define CP15_TTBR0(rt) p15, 0, rt, c2, c0, 0
#define CP15_TTBCR(rt) p15, 0, rt, c2, c0, 2
#define CP15_DACR(rt) p15, 0, rt, c3, c0, 0
#define TTBCR_N 0x7  // TTBR0 covers all addresses when 0
#define TTBCR_PD0 (1 << 4)
#define TTBCR_EAE 0x80000000  // long descriptors

// Protection-unit cores (ARM740T, ARM940T, ARM946E-S); the names without _I are the data
// or unified side.
#define CP15_PU_CACHEABLE(rt) p15, 0, rt, c2, c0, 0
#define CP15_PU_CACHEABLE_I(rt) p15, 0, rt, c2, c0, 1
#define CP15_PU_BUFFERABLE(rt) p15, 0, rt, c3, c0, 0
#define CP15_PU_ACCESS(rt) p15, 0, rt, c5, c0, 0
#define CP15_PU_ACCESS_I(rt) p15, 0, rt, c5, c0, 1
#define CP15_PU_REGION7(rt) p15, 0, rt, c6, c7, 0
#define CP15_PU_REGION7_I(rt) p15, 0, rt, c6, c7, 1

// Cache, branch predictor and TLB maintenance; barriers
#define CP15_ICIALLU(rt) p15, 0, rt, c7, c5, 0  // invalidate the instruction cache
#define CP15_ISB(rt) p15, 0, rt, c7, c5, 4      // flush the prefetch buffer
#define CP15_BPIALL(rt) p15, 0, rt, c7, c5, 6
#define CP15_DSB(rt) p15, 0, rt, c7, c10, 4       // drain the write buffer before ARMv6
#define CP15_DCCIMVAC(rt) p15, 0, rt, c7, c14, 1  // clean+invalidate D by address
#define CP15_TLBIALL(rt) p15, 0, rt, c8, c7, 0    // invalidate the TLB
// Whole-cache operations before ARMv7 (and on ARMv7 cores whose ID_MMFR1 lists them)
#define CP15_INVALIDATE_CACHE(rt) p15, 0, rt, c7, c0, 0  // ARM740T: its unified cache
#define CP15_INVALIDATE_D(rt) p15, 0, rt, c7, c6, 0
#define CP15_INVALIDATE_ID(rt) p15, 0, rt, c7, c7, 0
#define CP15_CLEAN_INVALIDATE_D(rt) p15, 0, rt, c7, c14, 0
#define CP15_CLEAN_INVALIDATE_D_ENTRY(rt) p15, 0, rt, c7, c14, 2  // by segment and index
#define CP15_TEST_CLEAN_INVALIDATE_D(rt) p15, 0, rt, c7, c14, 3   // rt = APSR_nzcv: Z once clean
#define CP15_CLEAN_INVALIDATE_UNIFIED(rt) p15, 0, rt, c7, c15, 0

// Hypervisor registers (ARMv7 virtualization extensions)
#define CP15_VPIDR(rt) p15, 4, rt, c0, c0, 0
#define CP15_VMPIDR(rt) p15, 4, rt, c0, c0, 5
#define CP15_HSCTLR(rt) p15, 4, rt, c1, c0, 0
#define CP15_HCR(rt) p15, 4, rt, c1, c1, 0
#define CP15_HDCR(rt) p15, 4, rt, c1, c1, 1
#define HDCR_HPMN 0x1F
#define CP15_HCPTR(rt) p15, 4, rt, c1, c1, 2
#define CP15_HSTR(rt) p15, 4, rt, c1, c1, 3
#define CP15_HVBAR(rt) p15, 4, rt, c12, c0, 0
#define CP15_ICC_HSRE(rt) p15, 4, rt, c12, c9, 5
#define ICC_HSRE_SRE (1 << 0)
#define ICC_HSRE_ENABLE (1 << 3)
#define CP15_ICH_HCR(rt) p15, 4, rt, c12, c11, 0

// SCTLR bits (on protection-unit cores M enables the protection unit, C the data or
// unified cache, W the write buffer)
#define SCTLR_M (1 << 0)
#define SCTLR_A (1 << 1)  // alignment checks
#define SCTLR_C (1 << 2)
#define SCTLR_W (1 << 3)
#define SCTLR_P (1 << 4)        // ARMv4, ARMv5: 32-bit exception handlers
#define SCTLR_CP15BEN (1 << 5)  // ARMv7: CP15 barriers enabled; before: 32-bit data addresses
#define SCTLR_ITD (1 << 7)
#define SCTLR_SED (1 << 8)
#define SCTLR_I (1 << 12)
#define SCTLR_RR (1 << 14)  // round-robin replacement
#define SCTLR_WXN (1 << 19)
#define SCTLR_UWXN (1 << 20)
#define SCTLR_U (1 << 22)  // ARMv6: unaligned access model
#define SCTLR_TRE (1 << 28)
// HSCTLR has M and C where SCTLR has them, and TE: exceptions taken in Thumb state.
#define HSCTLR_TE (1 << 30)

#endif
