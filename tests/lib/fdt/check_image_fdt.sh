#!/bin/sh
# The image build of lib/fdt runs before the GOT fix-up with the caches off: position
# independent (no GOT entries, no absolute addresses), no global data, and nothing called
# but its own routines and lib/'s string and memory functions.
set -eu
lib=$1
fail() { echo "$lib: $*" >&2; exit 1; }
relocs=$(arm-none-eabi-readelf -r "$lib" | awk '/^Relocation section/ { sec = $3 }
	/R_ARM_/ && sec !~ /debug/ && $3 !~ /^R_ARM_(CALL|JUMP24|V4BX|REL32)$/ { print sec, $3, $5 }')
[ -z "$relocs" ] || fail "relocations that need fixing up: $relocs"
undef=$(arm-none-eabi-nm -u "$lib" | awk '$1 == "U" { print $2 }' | sort -u |
	grep -Ev '^(fdt_|_ZN12fdt_internal|mem(chr|cmp|cpy|move|set)$|str(len|rchr)$)' || true)
[ -z "$undef" ] || fail "calls outside the library and lib/: $undef"
echo "$lib: position independent, calls only lib/"
