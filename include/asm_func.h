// Symbol, type and size of the assembly routines and tables, written once:
//   func name [, weak]   a function symbol, global (or weak), and its label
//   endfunc name         its size, from the label to here
//   object / endobject   the same for a table of data
//   global_label name    a global label inside a routine, for its callers and tests
// In the image (VOREL_IMAGE) every symbol is hidden, like all the image's C++ symbols.
#ifndef VOREL_ASM_FUNC_H
#define VOREL_ASM_FUNC_H

// Assembler macros, which the C++ formatter would break.
// clang-format off

#if defined(VOREL_IMAGE)
#define VOREL_ASM_HIDE(name) .hidden name
#else
#define VOREL_ASM_HIDE(name)
#endif

	.macro global_label name, binding=globl
	.\binding \name
	VOREL_ASM_HIDE(\name)
\name:
	.endm

	.macro func name, binding=globl
	.type \name, %function
	global_label \name, \binding
	.endm

	.macro endfunc name
	.size \name, . - \name
	.endm

	.macro object name
	.type \name, %object
	global_label \name
	.endm

	.macro endobject name
	.size \name, . - \name
	.endm

// clang-format on
#endif
