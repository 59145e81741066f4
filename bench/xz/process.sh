#!/bin/bash
# Whole-process decode time: this project's decoder (xz_cat, built as run.sh builds the
# benchmark), 7-Zip (`7zz x -so`) and xz (`xz -dc`), each writing to /dev/null, rounds
# interleaved; prints median and best wall time and each against 7-Zip.
# Usage: bench/xz/process.sh [FILE.xz [ROUNDS]]     CXX=g++ to use GCC instead of clang++
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
file=${1:-/tmp/xzbench/corpus/arm-large.bin.xz}
rounds=${2:-11}
[ -f "$file" ] || { echo "process.sh: $file missing: build the corpus first (shared/bench/corpus/README.md)" >&2; exit 1; }
command -v 7zz >/dev/null || { echo "process.sh: 7zz missing (tools/setup installs 7zip)" >&2; exit 1; }
out=$top/build/bench
mkdir -p "$out"
${CXX:-clang++} -std=c++17 -O2 -I"$top" -I"$top/include" -o "$out/xz_cat" "$top/bench/xz/xz_cat.cpp" \
	"$top"/lib/xz/xz_{crc32,bcj_arm,lzma2,stream}.cpp "$top/tests/lib/xz/test_hooks.cpp"
cmp <("$out/xz_cat" "$file") <(xz -dc "$file") || { echo "process.sh: outputs differ" >&2; exit 1; }
python3 - "$file" "$rounds" "$out/xz_cat" <<'PY'
import statistics, subprocess, sys, time
file, rounds, xz_cat = sys.argv[1], int(sys.argv[2]), sys.argv[3]
runs = [("vorel xz_cat", [xz_cat, file]), ("7zz x -so", ["7zz", "x", "-so", file]),
        ("xz -dc", ["xz", "-dc", file])]
times = {name: [] for name, _ in runs}
with open("/dev/null", "wb") as null:
    for _ in range(rounds):
        for name, cmd in runs:
            t0 = time.perf_counter()
            subprocess.run(cmd, stdout=null, stderr=subprocess.DEVNULL, check=True)
            times[name].append(time.perf_counter() - t0)
ref_med = statistics.median(times["7zz x -so"])
ref_best = min(times["7zz x -so"])
print("%s, %d rounds         median       best    median/7zz  best/7zz" % (file, rounds))
for name, _ in runs:
    med, best = statistics.median(times[name]), min(times[name])
    print("  %-14s %8.3f s  %8.3f s   %8.3f    %8.3f" % (name, med, best, med / ref_med, best / ref_best))
PY
