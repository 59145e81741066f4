@ Zero-divisor handler of the division helpers, and a weak default for the report it calls
@ (the boot code's report_div_by_zero, a fatal halt, takes its place in the image).
#include "lib/rt_names.h"

	.arch	armv4t
	.arm
	.syntax	unified

	.section .text.rt_idiv0, "ax", %progbits
	RT_FUNC(__aeabi_idiv0)
	RT_FUNC(__aeabi_ldiv0)
	.p2align 2
RT_SYM(__aeabi_idiv0):
RT_SYM(__aeabi_ldiv0):
	b	RT_SYM(report_div_by_zero)
	.size	RT_SYM(__aeabi_idiv0), . - RT_SYM(__aeabi_idiv0)
	.size	RT_SYM(__aeabi_ldiv0), . - RT_SYM(__aeabi_ldiv0)

	.section .text.rt_report_div_by_zero, "ax", %progbits
	.weak	RT_SYM(report_div_by_zero)
	.type	RT_SYM(report_div_by_zero), %function
#if defined(VOREL_IMAGE)
	.hidden	RT_SYM(report_div_by_zero)
#endif
	.p2align 2
RT_SYM(report_div_by_zero):
	b	.
	.size	RT_SYM(report_div_by_zero), . - RT_SYM(report_div_by_zero)

	.section .note.GNU-stack, "", %progbits
