#!/bin/sh
# Checks the decoder's image library: ARMv4T A32 code, no writable data of its own, no
# absolute addresses in data, and no outside symbols beyond the hooks and memory routines.
set -eu
lib=$1
fail() { echo "check_image_code: $*" >&2; exit 1; }
arm-none-eabi-readelf -A "$lib" | grep -q 'Tag_CPU_arch: v4T' || fail "not built for ARMv4T"
data=$(arm-none-eabi-size -A "$lib" | awk '$1 ~ /^\.(data|bss)/ && $2 != 0 {print $1}')
[ -z "$data" ] || fail "writable data: $data"
abs=$(arm-none-eabi-readelf -r "$lib" |
	awk '/^Relocation section/ {sec = $3} /R_ARM_ABS/ && sec !~ /debug/ {n++} END {print n + 0}')
[ "$abs" = 0 ] || fail "$abs absolute relocations"
extra=$(arm-none-eabi-nm -u "$lib" | awk '{print $2}' | sort -u |
	grep -vxE 'arena_alloc|arena_free|crc32_lut|memcpy|memset|_ZN2xz.*' || true)
[ -z "$extra" ] || fail "outside symbols: $extra"
