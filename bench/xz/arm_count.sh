#!/bin/bash
# A32 instructions per output byte: the decoder as the image builds it (build/target's
# libimage_xz.a) and liblzma (armhf), each counted exactly under qemu-arm with the
# arm-insn-count plugin, start-up subtracted. With --profile, also the decoder's
# instructions by function and by source line (top 40).
# Usage: bench/xz/arm_count.sh [--profile] [FILE.xz]
# Needs liblzma-dev:armhf (tools/setup) and the plugin's source (ARM_INSN_COUNT, default
# ../shared/tools/arm-insn-count beside the checkout).
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
profile=
[ "${1:-}" = --profile ] && { profile=1; shift; }
file=${1:-/tmp/xzbench/corpus/arm-large.bin.xz}
[ -f "$file" ] || { echo "arm_count.sh: $file missing: build the corpus first (shared/bench/corpus/README.md)" >&2; exit 1; }
plugin_src=${ARM_INSN_COUNT:-$top/../shared/tools/arm-insn-count}
out=$top/build/bench
mkdir -p "$out"
[ -f "$top/build/target/build.ninja" ] || "$top/tools/build" target
cmake --build "$top/build/target" --target image_xz >/dev/null
g++ -O2 -shared -fPIC "$plugin_src/insncount.cpp" -o "$out/insncount.so"
arm-linux-gnueabihf-g++ -std=c++17 -O2 -marm -static -I"$top" -o "$out/arm_count" \
	"$top/bench/xz/arm_count.cpp" "$top/build/target/lib/xz/libimage_xz.a" -llzma \
	-Wl,--no-warn-mismatch -Wl,-z,noexecstack
count() {  # mode [plugin args] -> "insns bytes"
	local bytes insns
	bytes=$(timeout 600 qemu-arm -plugin "$out/insncount.so$2" "$out/arm_count" "$file" "$1" 2>"$out/count.err")
	insns=$(sed -n 's/^insns: //p' "$out/count.err")
	echo "$insns $bytes"
}
read -r base _ < <(count none "")
read -r ours bytes < <(count vorel "")
read -r theirs _ < <(count liblzma "")
echo "$file: $bytes bytes of output"
awk -v b="$base" -v o="$ours" -v t="$theirs" -v n="$bytes" 'BEGIN {
	printf "  vorel xz (image build)  %12.0f instructions  %6.2f per byte\n", o - b, (o - b) / n
	printf "  liblzma (armhf)         %12.0f instructions  %6.2f per byte\n", t - b, (t - b) / n
	printf "  ratio                   %12.3f              (vorel / liblzma)\n", (o - b) / (t - b) }'
[ -n "$profile" ] || exit 0
count vorel ",prof=$out/arm_count.prof" >/dev/null
# Decoder addresses only: the range of the image library's symbols in the harness.
arm-linux-gnueabihf-nm -n "$out/arm_count" | awk '$3 ~ /^(_ZN2xz|xz_)/ {print $1, $3}' >"$out/arm_count.syms"
python3 - "$out" "$ours" "$base" <<'PY'
import collections, subprocess, sys
out, total = sys.argv[1], int(sys.argv[2]) - int(sys.argv[3])
syms = [(int(a, 16), n) for a, n in (l.split() for l in open(out + "/arm_count.syms"))]
hist = [(int(a, 16), int(c)) for a, c in (l.split() for l in open(out + "/arm_count.prof"))]
lo = syms[0][0]
hist = [(a, c) for a, c in hist if a >= lo and a < lo + 0x10000]
fn = collections.Counter()
for a, c in hist:
    name = max((s for s in syms if s[0] <= a), key=lambda s: s[0])[1]
    fn[name] += c
addrs = "\n".join("%x" % a for a, _ in hist)
lines = subprocess.run(["arm-linux-gnueabihf-addr2line", "-e", out + "/arm_count"], input=addrs,
                       capture_output=True, text=True).stdout.splitlines()
by_line = collections.Counter()
for (a, c), l in zip(hist, lines):
    by_line[l.split(" ")[0].rsplit("/", 1)[-1]] += c
print("by function:")
for n, c in fn.most_common():
    print("  %5.1f%%  %s" % (100.0 * c / total, n))
print("by source line (top 40):")
for l, c in by_line.most_common(40):
    print("  %5.1f%%  %s" % (100.0 * c / total, l))
PY
