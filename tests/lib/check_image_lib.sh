#!/bin/sh
# The image build of lib/ must run on ARMv4T in A32 state before the GOT fix-up: no Thumb
# code, no clz/udiv/sdiv, no initialised or zero-initialised data.
set -eu
lib=$1
fail() { echo "$lib: $*" >&2; exit 1; }
attrs=$(arm-none-eabi-readelf -A "$lib")
echo "$attrs" | grep -q 'Tag_CPU_arch: v4T' || fail "not built for ARMv4T"
if echo "$attrs" | grep -q 'Tag_THUMB_ISA_use: Thumb-2'; then fail "Thumb-2 code"; fi
dis=$(arm-none-eabi-objdump -d "$lib")
if echo "$dis" | grep -Eq '[[:space:]](clz|udiv|sdiv)[[:space:]]'; then
	fail "uses an instruction ARMv4T lacks: $(echo "$dis" | grep -E '[[:space:]](clz|udiv|sdiv)[[:space:]]' | head -1)"
fi
# A32 code only: no mapping symbol for Thumb code.
if arm-none-eabi-nm "$lib" | grep -q ' \$t'; then fail "contains Thumb code"; fi
data=$(arm-none-eabi-size -A "$lib" | awk '$1 ~ /^\.(data|bss)/ && $2 != 0 { print $1 }')
[ -z "$data" ] || fail "has global data: $data"
echo "$lib: ARMv4T A32, no global data"
