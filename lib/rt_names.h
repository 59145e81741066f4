// Symbol names for the assembly routines of lib/: the unit tests assemble them with
// VOREL_RT_TEST_NAMES so that they do not clash with the C library's and libgcc's.
// func/endfunc (asm_func.h) give them their type, size and, in the image, hidden visibility.
#pragma once
#if defined(VOREL_RT_TEST_NAMES)
#define RT_SYM(name) vorel_rt_##name
#else
#define RT_SYM(name) name
#endif
