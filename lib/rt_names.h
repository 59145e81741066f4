// Symbol names for the assembly routines of lib/: the unit tests assemble them with
// VOREL_RT_TEST_NAMES so that they do not clash with the C library's and libgcc's.
#pragma once
#if defined(VOREL_RT_TEST_NAMES)
#define RT_SYM(name) vorel_rt_##name
#else
#define RT_SYM(name) name
#endif

// Declares a global function symbol; in the image it is hidden like all image code.
// Assembler statements, which the C++ formatter would break.
// clang-format off
#if defined(VOREL_IMAGE)
#define RT_FUNC(name) .global RT_SYM(name); .hidden RT_SYM(name); .type RT_SYM(name), %function
#else
#define RT_FUNC(name) .global RT_SYM(name); .type RT_SYM(name), %function
#endif
// clang-format on
