"""Runs single cache routines through the gdbstub with every CP15 access emulated: each
MCR/MRC on p15 is recorded and skipped (an MRC gets its value from a small register file),
everything else runs on the processor. So the exact coprocessor operations and values of
every routine are checked, also for cores QEMU does not model and for operations that
QEMU's models ignore (it has no caches).

Each case: (name, routine symbol, registers, CP15 values to start with, expected accesses).
An access is ("r", reg) or ("w", reg, value); value None where the operation takes no
operand. build_section_page_table runs natively (it has no CP15 access)."""

# CP15 registers as (CRn, CRm, opc2), opc1 0
MIDR, CTR, MMFR0, MMFR1 = (0, 0, 0), (0, 0, 1), (0, 1, 4), (0, 1, 5)
SCTLR, TTBR0, TTBCR, DACR = (1, 0, 0), (2, 0, 0), (2, 0, 2), (3, 0, 0)
CACHEABLE_D, CACHEABLE_I, BUFFERABLE = (2, 0, 0), (2, 0, 1), (3, 0, 0)
AP_D, AP_I, REGION7_D, REGION7_I = (5, 0, 0), (5, 0, 1), (6, 7, 0), (6, 7, 1)
INV_CACHE, INV_I, ISB, BPIALL, INV_D = (7, 0, 0), (7, 5, 0), (7, 5, 4), (7, 5, 6), (7, 6, 0)
INV_ID, DRAIN, CLEAN_INV_D, DCCIMVAC = (7, 7, 0), (7, 10, 4), (7, 14, 0), (7, 14, 1)
CLEAN_INV_ENTRY, TEST_CLEAN, CLEAN_INV_UNIFIED, TLBIALL = (7, 14, 2), (7, 14, 3), (7, 15, 0), (8, 7, 0)


def r(reg):
    return ("r", reg)


def w(reg, value=None):
    return ("w", reg, value)


DEST = 0x48008000
TABLE = 0x48004000
# control register before: A (1), V (13) and TRE (28) set, CP15BEN (5) clear
S0 = 0x10002002
TTBCR0 = 0x80000037


def mmu_enable(control):
    """mmu_enable_common's accesses for the control value it is given."""
    return [w(TTBR0, TABLE), w(DACR, 0xFFFFFFFF), w(SCTLR, control | 0xD), r(SCTLR)]


def classic(s):
    return [w(DRAIN), w(TLBIALL), r(SCTLR)] + mmu_enable(s | 0x5030) + [w(TLBIALL)]


V7_ON = ((S0 | 0x20) & ~0x10000002) | 0x5000 | 0x3C | 0x400000
V6_S = (S0 & ~0x2) | 0x400000
SEGMENT_INDEX = [w(CLEAN_INV_ENTRY, (n << 26) | (s << 5)) for s in range(7, -1, -1)
                 for n in range(63, -1, -1)]


class Lines:
    """A run of clean+invalidate D entry writes, in any order, that writes each of these
    values exactly once."""

    def __init__(self, values):
        self.values = sorted(values)


# ARM940T: 4 segments (bits 5:4) of 64 lines (index bits 31:26).
LINES_940T = Lines((n << 26) | (s << 4) for s in range(4) for n in range(64))


def lines_946(dsize_field):
    """ARM946E-S: 4 segments (bits 31:30); index bits N:5 with N = dsize_field + 6."""
    per_segment = 1 << (dsize_field + 2)
    return Lines((s << 30) | (n << 5) for s in range(4) for n in range(per_segment))


def ctr_946(dsize_field, isize_field=3):
    """The ARM946E-S cache type register: Harvard, 4-way, 8-word lines."""
    return (0x0F << 24) | (dsize_field << 18) | (2 << 15) | (2 << 12) | (isize_field << 6) | \
        (2 << 3) | 2


MIDR_940T, MIDR_946 = 0x41129400, 0x41059461
V7_BARRIERS = [w(DRAIN), w(INV_I), w(DRAIN), w(ISB)]
CTR_V7 = 0x8444C004  # smallest data-cache line 4 << 4 = 64 bytes

ON, OFF, FLUSH = {"r4": DEST}, {}, {"r4": DEST, "r0": 0x40100010, "r11": 0x40100050}
DEFERRED = {"r4": DEST | 1}
ENTRY_FLUSH = {"r4": DEST, "r0": 0x40100000, "r1": 0x40100040}

CASES = [
    ("classic on", "turn_caches_on_classic", ON, {}, classic(S0)),
    ("ARMv6 on", "turn_caches_on_v6", ON, {}, [r(SCTLR), w(SCTLR, V6_S)] + classic(V6_S)),
    ("Faraday on", "turn_caches_on_faraday", ON, {},
     [w(INV_ID), w(DRAIN), w(TLBIALL), r(SCTLR)] + mmu_enable(S0 | 0x1000) + [w(TLBIALL)]),
    ("ARMv7 on", "turn_caches_on_v7", ON, {MMFR0: 3},
     [r(SCTLR), w(SCTLR, S0 | 0x20), r(MMFR0), w(DRAIN), w(TLBIALL), r(SCTLR), w(TTBR0, TABLE),
      w(DACR, 0xFFFFFFFD), r(TTBCR), w(TTBCR, TTBCR0 & ~0x80000017), w(ISB),
      w(SCTLR, V7_ON | 1), r(SCTLR), w(ISB)]),
    ("ARMv7 on without MMU, M kept", "turn_caches_on_v7", ON, {MMFR0: 0, SCTLR: S0 | 0x21},
     [r(SCTLR), r(MMFR0), w(DRAIN), r(SCTLR), w(ISB), w(SCTLR, V7_ON | 1), r(SCTLR), w(ISB)]),
    ("ARM94x on", "turn_caches_on_mpu94x", ON, {},
     [w(REGION7_D, 0x3F), w(REGION7_I, 0x3F), w(CACHEABLE_D, 0x80), w(CACHEABLE_I, 0x80),
      w(BUFFERABLE, 0x80), w(AP_I, 0xC000), w(AP_D, 0xC000), w(DRAIN), w(INV_I), w(INV_D),
      r(SCTLR), w(SCTLR, S0 | 0x102D), w(INV_I), w(INV_D)]),
    ("ARM74x on", "turn_caches_on_mpu74x", ON, {},
     [w(REGION7_D, 0x3F), w(CACHEABLE_D, 0x80), w(BUFFERABLE, 0x80), w(AP_D, 0xC000),
      w(INV_CACHE), r(SCTLR), w(SCTLR, S0 | 0xD), w(INV_CACHE)]),

    ("classic off", "turn_caches_off_classic", OFF, {SCTLR: 0x507F},
     [r(SCTLR), w(SCTLR, 0x5072), w(INV_ID), w(TLBIALL)]),
    ("ARMv7 off", "turn_caches_off_v7", OFF, {SCTLR: 0x507F},
     [r(SCTLR), w(SCTLR, 0x507A), w(TLBIALL), w(BPIALL), w(DRAIN), w(ISB)]),
    ("ARM94x off", "turn_caches_off_mpu94x", OFF, {SCTLR: 0x507F},
     [r(SCTLR), w(SCTLR, 0x5072), w(DRAIN), w(INV_D), w(INV_I)]),
    ("ARM74x off", "turn_caches_off_mpu74x", OFF, {SCTLR: 0x507F},
     [r(SCTLR), w(SCTLR, 0x5072), w(INV_CACHE)]),

    ("ARMv7 flush, whole-cache operations", "clean_invalidate_v7", FLUSH,
     {SCTLR: 0x20, MMFR1: 0x10000}, [r(SCTLR), r(MMFR1), w(CLEAN_INV_D)] + V7_BARRIERS),
    ("ARMv7 flush by line", "clean_invalidate_v7", FLUSH, {SCTLR: 0x20, MMFR1: 0, CTR: CTR_V7},
     [r(SCTLR), r(MMFR1), r(CTR), w(DCCIMVAC, 0x40100000), w(DCCIMVAC, 0x40100040)] + V7_BARRIERS),
    ("ARMv7 flush deferred, CP15BEN clear", "clean_invalidate_v7", DEFERRED, {SCTLR: 0},
     [r(SCTLR), w(SCTLR, 0x20)] + V7_BARRIERS),
    ("ARMv6 flush", "clean_invalidate_v6", FLUSH, {},
     [w(CLEAN_INV_D), w(INV_I), w(CLEAN_INV_UNIFIED), w(DRAIN)]),
    ("ARMv6 flush deferred", "clean_invalidate_v6", DEFERRED, {}, [w(INV_I), w(DRAIN)]),
    ("test-and-clean flush", "clean_invalidate_test_loop", FLUSH, {},
     [r(TEST_CLEAN), r(TEST_CLEAN), w(INV_I), w(DRAIN)]),
    ("test-and-clean flush deferred", "clean_invalidate_test_loop", DEFERRED, {}, []),
    ("eviction flush", "clean_invalidate_by_eviction", dict(FLUSH, r9=0x4401A11B),
     {CTR: 0x4401A11B}, [r(CTR), w(INV_I), w(INV_D), w(DRAIN)]),
    ("eviction flush deferred", "clean_invalidate_by_eviction", DEFERRED, {}, []),
    ("Faraday flush", "clean_invalidate_faraday", FLUSH, {}, [w(CLEAN_INV_D), w(INV_I), w(DRAIN)]),
    ("Faraday flush deferred", "clean_invalidate_faraday", DEFERRED, {}, []),
    # a row-5 part that is neither 940 nor 946: 8 segments of 64 lines
    ("ARM94x flush", "clean_invalidate_mpu94x", dict(FLUSH, r9=0x41049450), {},
     SEGMENT_INDEX + [w(INV_I), w(DRAIN)]),
    ("ARM940T flush", "clean_invalidate_mpu94x", dict(FLUSH, r9=MIDR_940T), {},
     [LINES_940T, w(INV_I), w(DRAIN)]),
    # the data cache's size, not the instruction cache's: 4 KB, 8 KB, 16 KB, 64 KB
    ("ARM946E-S flush, 4 KB", "clean_invalidate_mpu94x", dict(FLUSH, r9=MIDR_946),
     {CTR: ctr_946(3)}, [r(CTR), lines_946(3), w(INV_I), w(DRAIN)]),
    ("ARM946E-S flush, 8 KB", "clean_invalidate_mpu94x", dict(FLUSH, r9=MIDR_946),
     {CTR: ctr_946(4, 7)}, [r(CTR), lines_946(4), w(INV_I), w(DRAIN)]),
    ("ARM946E-S flush, 16 KB", "clean_invalidate_mpu94x", dict(FLUSH, r9=0x41259462),
     {CTR: ctr_946(5)}, [r(CTR), lines_946(5), w(INV_I), w(DRAIN)]),
    ("ARM946E-S flush, 64 KB", "clean_invalidate_mpu94x", dict(FLUSH, r9=MIDR_946),
     {CTR: ctr_946(7, 4)}, [r(CTR), lines_946(7), w(INV_I), w(DRAIN)]),
    ("ARM94x flush deferred", "clean_invalidate_mpu94x", DEFERRED, {}, []),
    ("ARM74x flush", "clean_invalidate_mpu74x", FLUSH, {}, [w(INV_CACHE)]),
    ("ARM74x flush deferred", "clean_invalidate_mpu74x", DEFERRED, {}, []),
    ("ARM946E-S flush through the table", "clean_invalidate_caches", ENTRY_FLUSH,
     {MIDR: MIDR_946, CTR: ctr_946(3)}, [r(MIDR), r(CTR), lines_946(3), w(INV_I), w(DRAIN)]),

    # through the entry points: the dispatcher's own main-ID read, then the row's routine
    ("no row names it: on", "turn_caches_on", ON, {MIDR: 0x51040100}, [r(MIDR)]),
    ("no row names it: off", "turn_caches_off", OFF, {MIDR: 0x51040100}, [r(MIDR)]),
    ("no row names it: flush", "clean_invalidate_caches", ENTRY_FLUSH,
     {MIDR: 0x51040100}, [r(MIDR)]),
    ("ARM720T flush slot returns", "clean_invalidate_caches", ENTRY_FLUSH,
     {MIDR: 0x41807203}, [r(MIDR)]),
    ("ARM740T off through the table", "turn_caches_off", OFF, {MIDR: 0x41807400, SCTLR: 0xD},
     [r(MIDR), r(SCTLR), w(SCTLR, 0), w(INV_CACHE)]),
    ("FA526 flush through the table", "clean_invalidate_caches", ENTRY_FLUSH,
     {MIDR: 0x66015261}, [r(MIDR), w(CLEAN_INV_D), w(INV_I), w(DRAIN)]),
]

REG_INDEX = {"r0": 0, "r1": 1, "r4": 4, "r9": 9, "r11": 11}
CPSR = 25  # register number of the CPSR in QEMU's ARM gdb layout
COND = {
    0x0: lambda n, z, c, v: z, 0x1: lambda n, z, c, v: not z,
    0x2: lambda n, z, c, v: c, 0x3: lambda n, z, c, v: not c,
    0x4: lambda n, z, c, v: n, 0x5: lambda n, z, c, v: not n,
    0x6: lambda n, z, c, v: v, 0x7: lambda n, z, c, v: not v,
    0x8: lambda n, z, c, v: c and not z, 0x9: lambda n, z, c, v: not c or z,
    0xA: lambda n, z, c, v: n == v, 0xB: lambda n, z, c, v: n != v,
    0xC: lambda n, z, c, v: not z and n == v, 0xD: lambda n, z, c, v: z or n != v,
    0xE: lambda n, z, c, v: True,
}
MAX_STEPS = 40000


def _word(value):
    return (value & 0xFFFFFFFF).to_bytes(4, "little").hex()


def _set(stub, reg, value):
    stub.command("P%x=%s" % (reg, _word(value)))


def _cpsr(stub):
    return int.from_bytes(bytes.fromhex(stub.command("p%x" % CPSR)), "little")


def trace(stub, sym, routine, regs_in, cp15):
    """Runs one routine from the current stop with the given registers until it returns to
    the address it was entered from; returns its CP15 accesses (or an error text)."""
    here = stub.registers()[15]
    for name, value in regs_in.items():
        _set(stub, REG_INDEX[name], value)
    _set(stub, 14, here)
    _set(stub, 15, sym[routine])
    table = {SCTLR: S0, TTBCR: TTBCR0}
    table.update(cp15)
    test_clean_reads = [0]
    log = []
    for _ in range(MAX_STEPS):
        regs = stub.registers()
        pc = regs[15]
        if pc == here:
            return log
        if pc == sym["build_section_page_table"]:
            stub.add_breakpoint(regs[14])
            stub.command("c")
            stub.remove_breakpoint(regs[14])
            continue
        insn = int.from_bytes(stub.memory(pc, 4), "little")
        if (insn & 0x0F000010) == 0x0E000010 and (insn >> 8) & 0xF == 15:
            cpsr = _cpsr(stub)
            flags = [bool(cpsr & (1 << b)) for b in (31, 30, 29, 28)]
            if COND.get(insn >> 28, lambda *f: False)(*flags):
                reg = ((insn >> 16) & 0xF, insn & 0xF, (insn >> 5) & 7)
                rt = (insn >> 12) & 0xF
                if (insn >> 21) & 7:
                    return "opc1 %d access at 0x%x" % ((insn >> 21) & 7, pc)
                if insn & (1 << 20):
                    log.append(r(reg))
                    if reg == TEST_CLEAN:  # not clean on the first test, clean on the second
                        test_clean_reads[0] += 1
                        value = 0x40000000 if test_clean_reads[0] > 1 else 0
                    else:
                        value = table.get(reg, regs[9] if reg == CTR else 0)
                    if rt == 15:
                        _set(stub, CPSR, (cpsr & 0x0FFFFFFF) | (value & 0xF0000000))
                    else:
                        _set(stub, rt, value)
                else:
                    value = regs[rt] if rt != 15 else pc + 8
                    log.append(("w", reg, value))
                    table[reg] = value
            _set(stub, 15, pc + 4)
            continue
        stub.command("s")
    return "no return after %d steps" % MAX_STEPS


def _matches(got, want):
    at = 0
    for e in want:
        if isinstance(e, Lines):
            run = got[at:at + len(e.values)]
            if any(g[:2] != ("w", CLEAN_INV_ENTRY) for g in run) or \
                    sorted(g[2] for g in run) != e.values:
                return False
            at += len(e.values)
            continue
        if at >= len(got):
            return False
        g = got[at]
        if g[:2] != e[:2] or (e[0] == "w" and e[2] is not None and g[2] != e[2]):
            return False
        at += 1
    return at == len(got)


def _show(accesses):
    out = []
    for a in accesses[:20]:
        if isinstance(a, Lines):
            out.append("%d distinct entries" % len(a.values))
            continue
        text = "%s c%d,c%d,%d" % (a[0], *a[1])
        if a[0] == "w" and a[2] is not None:
            text += "=0x%x" % a[2]
        out.append(text)
    return ", ".join(out) + (" ... (%d)" % len(accesses) if len(accesses) > 20 else "")


def run_all(stub, sym):
    """Runs every case from the current stop, then puts all registers back. Returns the
    failure messages."""
    # QEMU serves single-register reads and writes (p, P) only to a client that has read
    # the target description.
    stub.command("qXfer:features:read:target.xml:0,ffb")
    saved = stub.command("g")
    breakpoints = set(stub.breakpoints)  # stepping must not stop on the harness's own
    for addr in breakpoints:
        stub.remove_breakpoint(addr)
    failures = []
    for name, routine, regs_in, cp15, want in CASES:
        got = trace(stub, sym, routine, regs_in, cp15)
        if isinstance(got, str) or not _matches(got, want):
            failures.append("FAIL CP15 trace %s (%s):\n  got  %s\n  want %s" % (
                name, routine, got if isinstance(got, str) else _show(got), _show(want)))
    stub.command("G" + saved)
    for addr in breakpoints:
        stub.add_breakpoint(addr)
    return failures
