@ Zero-divisor handler of the division helpers, and a weak default for the report it calls
@ (the boot code's report_div_by_zero, a fatal halt, takes its place in the image).
#include "asm_func.h"
#include "lib/rt_names.h"

	.arch	armv4t
	.arm
	.syntax	unified

	.section .text.rt_idiv0, "ax", %progbits
	.p2align 2
	func	RT_SYM(__aeabi_idiv0)
	func	RT_SYM(__aeabi_ldiv0)
	b	RT_SYM(report_div_by_zero)
	endfunc	RT_SYM(__aeabi_idiv0)
	endfunc	RT_SYM(__aeabi_ldiv0)

	.section .text.rt_report_div_by_zero, "ax", %progbits
	.p2align 2
	func	RT_SYM(report_div_by_zero), weak
	b	.
	endfunc	RT_SYM(report_div_by_zero)

	.section .note.GNU-stack, "", %progbits
