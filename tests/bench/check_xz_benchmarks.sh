#!/bin/bash
# The decoder benchmarks still build and decode what xz wrote: bench/xz/run.sh (which checks
# its output against the original), process.sh (which compares with xz -dc) and, where the
# instruction-count plugin's source is beside the checkout, arm_count.sh. One round each on
# a small input; nothing is timed.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A32 code and data of this build as the input, compressed as the image build does.
cat "$top"/build/target/images/*.elf > "$work/input.bin"
xz --format=xz --check=crc32 --arm --lzma2=preset=9,dict=32MiB -T1 -c "$work/input.bin" > "$work/input.bin.xz"
"$top/bench/xz/run.sh" "$work/input.bin.xz" 1 | tee "$work/run.out"
grep -q '^  ratio ' "$work/run.out"
"$top/bench/xz/process.sh" "$work/input.bin.xz" 1
plugin=${ARM_INSN_COUNT:-$top/../shared/tools/arm-insn-count}
if [ -f "$plugin/insncount.cpp" ]; then
	"$top/bench/xz/arm_count.sh" "$work/input.bin.xz" | tee "$work/count.out"
	grep -q 'vorel xz (image build).* per byte' "$work/count.out"
else
	echo "arm_count.sh not run: no $plugin/insncount.cpp"
fi
