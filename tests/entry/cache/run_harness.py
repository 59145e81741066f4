#!/usr/bin/python3
"""Runs the cache harness in qemu-system-arm and checks, through the gdbstub, the lines that
the ARMv7 flush cleans for each marked case (the harness checks everything else itself).
Usage: run_harness.py ELF [--check-flush] [--expect-row N] MACHINE-ARGS..."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cp15_trace  # noqa: E402
import gdbstub  # noqa: E402

# case number -> (DCCIMVAC addresses, ICIALLU/barrier passes) the flush must produce
EXPECTED_FLUSH = {
    1: ([0x7FFFFFC0, 0x80000000], 1),
    2: ([], 1),
    3: ([0x40100000], 1),
    4: ([], 1),
    5: ([0xFFFFFF80, 0xFFFFFFC0], 1),
    9: ([], 1),
}
# A case that cleans more lines than this has run away (a wrapped range walks 4 GiB).
MAX_LINES = 64
# The mark at which the CP15 traces of every routine run (cp15_trace.py).
TRACE_MARK = 100
# case number -> (bytes read, stride) of the eviction flush
EXPECTED_EVICTION = {
    6: (0xC00, 8),       # 0x400 << 1, times 1.5 for M; 8 << 0
    7: (0x10000, 32),    # no cache type register
    8: None,             # caches_deferred: nothing read
}


def main():
    elf, machine = sys.argv[1], sys.argv[2:]
    check_flush = machine[:1] == ["--check-flush"]
    if check_flush:
        machine = machine[1:]
    expect_row = None
    if machine[:1] == ["--expect-row"]:
        expect_row, machine = int(machine[1]), machine[2:]
    sym = gdbstub.symbols(elf)
    mark, line, barriers = sym["harness_mark"], sym["cache_v7_clean_line"], sym["cache_v7_flush_barriers"]
    eviction = sym["cache_eviction_read"]
    seen = {}
    evictions = {}
    case = [0]

    traced = []

    def on_stop(stub, pc, regs):
        if pc == mark and regs[0] == TRACE_MARK:
            traced.extend(cp15_trace.run_all(stub, sym) or ["traced"])
            print("CP15 traces of %d cases run" % len(cp15_trace.CASES))
        elif pc == mark:
            case[0] = regs[0]
            seen.setdefault(case[0], ([], [0]))
            if case[0] in EXPECTED_EVICTION:
                stub.add_breakpoint(eviction)
        elif pc == eviction:
            # first pass of the read loop: r0 = base, r1 = end, r2 = stride
            evictions[case[0]] = (regs[1] - regs[0], regs[2], regs[0])
            stub.remove_breakpoint(eviction)
        elif case[0] in EXPECTED_FLUSH:
            lines, passes = seen[case[0]]
            if pc == line:
                lines.append(regs[0])
                if len(lines) > MAX_LINES:
                    return False  # stop the guest: this case would not end in time
            elif pc == barriers:
                passes[0] += 1

    rc, out = gdbstub.run_qemu(machine + ["-semihosting", "-nographic", "-monitor", "none",
                                          "-serial", "none", "-net", "none"],
                               60, [mark, line, barriers], on_stop)
    sys.stdout.write(out)
    ok = rc == 0
    if expect_row is not None:
        rows = [int(l.split()[1], 16) for l in out.splitlines() if l.startswith("row ")]
        if rows != [expect_row]:
            print("FAIL row: reported %s, want %d" % (rows, expect_row))
            ok = False
    for n, (want_lines, want_passes) in EXPECTED_FLUSH.items() if check_flush else []:
        got_lines, got_passes = seen.get(n, ([], [0]))
        if got_lines != want_lines or got_passes[0] != want_passes:
            print("FAIL flush case %d: %d lines %s (want %s), barrier passes %d (want %d)" % (
                n, len(got_lines), [hex(a) for a in got_lines[:8]], [hex(a) for a in want_lines],
                got_passes[0], want_passes))
            ok = False
    if check_flush:
        for message in traced if traced else ["FAIL CP15 traces did not run"]:
            if message != "traced":
                print(message)
                ok = False
    routine = sym["clean_invalidate_by_eviction"]
    for n, want in EXPECTED_EVICTION.items() if check_flush else []:
        got = evictions.get(n)
        if want is None:
            if got is not None:
                print("FAIL eviction case %d: read while deferred %s" % (n, got))
                ok = False
            continue
        size, stride = want
        if got is None or got != (size, stride, routine & ~0x3F):
            print("FAIL eviction case %d: (bytes, stride, base) %s, want (0x%x, %d, 0x%x)" % (
                n, got and tuple(hex(v) for v in got), size, stride, routine & ~0x3F))
            ok = False
    print("run_harness: %s (qemu exit %d)" % ("passed" if ok else "FAILED", rc))
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
