#!/bin/bash
# Builds the decoder benchmark (optimised, no sanitizers) and runs it on the A32 corpus.
# The corpus comes from shared/bench/corpus (make_corpus.sh builds /tmp/xzbench/corpus).
# Usage: bench/xz/run.sh [FILE.xz [ROUNDS]]     CXX=g++ to use GCC instead of clang++
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
file=${1:-/tmp/xzbench/corpus/arm-large.bin.xz}
rounds=${2:-7}
[ -f "$file" ] || { echo "run.sh: $file missing: build the corpus first (shared/bench/corpus/README.md)" >&2; exit 1; }
out=$top/build/bench
mkdir -p "$out"
${CXX:-clang++} -std=c++17 -O2 -I"$top" -I"$top/include" -o "$out/xz_bench" "$top/bench/xz/xz_bench.cpp" \
	"$top"/lib/xz/xz_{crc32,bcj_arm,lzma2,stream}.cpp "$top/tests/lib/xz/test_hooks.cpp" -llzma
raw=${file%.xz}
[ -f "$raw" ] || raw=
"$out/xz_bench" "$file" "$rounds" $raw
