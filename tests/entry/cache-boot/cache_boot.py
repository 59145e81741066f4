#!/usr/bin/python3
"""Boots the image with the test kernel on one board and watches its cache handling
through QEMU's gdbstub: the processor-table row each dispatch takes (from the debug symbol
cache_row_found, where r12 is the chosen row and r3 the slot), the section table the
turn-on left below the kernel, and the kernel's report (MMU and data cache off, its
checksum, the instruction cache as the turn-on left it).

Usage: cache_boot.py IMAGE BOARD ROW [--at OFFSET | --decision-edge N]
With --at the test loader starts the image at RAM start + OFFSET, below the kernel's
destination: the caches are then deferred, the image copies itself above the kernel, and
the copy turns them on. With --decision-edge the image goes into the last 128 MiB block of
RAM so that its deciding code (cache_decision) runs at the kernel's destination + N: for
N < 0 the caches are deferred as above; for N = 0 (destination equal to the deciding code)
they are turned on at once, the section table covering only code that has already run."""
import os
import sys
import threading
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "system"))
sys.path.insert(0, os.path.join(HERE, "..", "cache"))
import gdbstub  # noqa: E402
import systest  # noqa: E402

SLOTS = {8: "on", 12: "off", 16: "flush"}
ROW_SIZE = 20
MMU_ROWS = {3, 6} | set(range(8, 19))
# Rows whose turn-on sets the instruction-cache enable (the ARM740T has one unified cache).
ICACHE_ROWS = {5} | MMU_ROWS

# Exception vectors (low and high) watched once the image runs: undefined instruction,
# prefetch abort, data abort.
VECTORS = {0x04: "undefined instruction", 0x0C: "prefetch abort", 0x10: "data abort"}
VECTORS.update({0xFFFF0000 + v: name for v, name in list(VECTORS.items())})

# Where QEMU's model differs from the hardware of the row: the traps it causes, by board,
# as (routine, reason). The routines stay as the hardware needs them.
EXPECTED_TRAPS = {
    "realview-eb-mpcore": [(
        "turn_caches_on_v7",
        "QEMU resets the ARM11MPCore's control register to 0, where the hardware reads bits 6-3 "
        "as one; so the routine finds CP15BEN (bit 5) clear and issues ISB, which ARMv6K does "
        "not have. The undefined-instruction vector runs through zeroed RAM into the image "
        "again, which then boots with bit 5 set")],
}


def boot(image, board, at=None, dest=None, timeout=60):
    """Runs the board with the image through -kernel; returns (Run, dispatches, traps, table).
    dispatches: (operation, row, copy?) in order; traps: (kind, routine, address, lr) of every
    exception vector reached once the image runs; table: the first-level entries read at
    the kernel's entry, or None."""
    elf = image + ".elf"
    sym = gdbstub.symbols(elf)
    load = board.kernel_addr if at is None else board.ram_base + at
    found = load + sym["cache_row_found"]
    entry = load + sym["boot_entry"]
    table_base = sym["cpu_cache_table"]
    dispatches = []
    traps = []
    state = {"table": None, "started": False, "entered": False}
    expected_traps = len(EXPECTED_TRAPS.get(board.name, []))
    dest = dest or board.kernel_destination
    sock_dir = systest.work_dir("cache-boot-")
    sock = os.path.join(sock_dir, "gdb.sock")
    result = {}

    def qemu():
        if at is None:
            start = {"kernel": image}
        else:
            # -kernel would put the loader at kernel_addr, inside an image started below it
            loader_at = board.spare_loader_addr if load < board.kernel_addr else None
            start = {"blobs": [(image, load)],
                     "loader": systest.Loader(entry=load, r1=board.r1, r2=board.r2,
                                              at=loader_at)}
        result["run"] = systest.run(board, extra=gdbstub.gdb_args(sock), timeout=timeout, **start)

    t = threading.Thread(target=qemu)
    t.start()
    stub = gdbstub.Stub(sock, timeout)
    copy_found = set()

    by_address = sorted((a, n) for n, a in sym.items() if a < 0x100000)

    def routine_at(addr):
        name = "?"
        for a, n in by_address:
            if a <= addr - load:
                name = n
        return name

    def on_stop(pc, regs):
        if pc == entry:
            state["started"] = True
            return
        if pc in VECTORS:
            # Before the image starts it is the board's own boot code at address 0; a vector
            # reached with the lr of the trap before is the same trap running on through
            # the next vectors.
            if state["started"] and (not traps or traps[-1][3] != regs[14]):
                offset = 8 if VECTORS[pc] == "data abort" else 4
                addr = regs[14] - offset
                traps.append((VECTORS[pc], routine_at(addr), addr, regs[14]))
                if len(traps) > expected_traps:
                    return False  # the guest would only spin: stop it now
            return
        if state["entered"]:
            return  # the kernel now runs where the image was (image started below it)
        if pc == dest:
            if not dispatches or dispatches[-1][0] != "off":
                return  # the image's own code at that address (image started below it)
            state["entered"] = True
            table = (dest - 0x4000) & ~0x3FFF
            data = b"".join(stub.memory(table + i, 0x400) or b"" for i in range(0, 0x4000, 0x400))
            if len(data) == 0x4000:
                state["table"] = [int.from_bytes(data[i:i + 4], "little") for i in range(0, 0x4000, 4)]
            return
        # the row relative to the running copy of the table
        here_table = pc - sym["cache_row_found"] + table_base
        row = (regs[12] - here_table) // ROW_SIZE + 1
        dispatches.append((SLOTS.get(regs[3], hex(regs[3])), row, pc != found))
        # The self-copy cleans the copy with r6 = its displacement: watch the copy too.
        if regs[3] == 16 and pc == found and regs[6] and regs[6] % 32 == 0:
            addr = found + regs[6]
            if addr < 1 << 32 and addr not in copy_found:
                copy_found.add(addr)
                stub.add_breakpoint(addr)

    stub.run([found, dest, entry] + list(VECTORS), on_stop)
    t.join()
    if os.path.isdir(sock_dir) and not os.listdir(sock_dir):
        os.rmdir(sock_dir)
    return result["run"], dispatches, traps, state["table"]


class CacheBoot(unittest.TestCase):
    image = board = at = decision = None
    row = 0

    def test_boot(self):
        b = systest.board(self.board)
        at, dest, deferred = self.at, b.kernel_destination, self.at is not None
        if self.decision is not None:
            dest = b.ram_base + b.ram_size - 0x8000000 + 0x8000
            at = dest + self.decision - gdbstub.symbols(self.image + ".elf")["cache_decision"] - b.ram_base
            deferred = self.decision < 0
        r, dispatches, traps, table = boot(self.image, b, at, dest)
        print("%s (%s): " % (b.name, r.report.get("midr", "?")) + ", ".join(
            "%s row %d%s" % (op, row, " (copy)" if copy else "") for op, row, copy in dispatches))
        expected = EXPECTED_TRAPS.get(b.name, [])
        for kind, routine, addr, _ in traps:
            print("trap: %s at 0x%x (%s)" % (kind, addr, routine))
        for routine, reason in expected:
            print("expected limitation on %s: %s" % (b.name, reason))
        self.assertEqual([t[1] for t in traps], [e[0] for e in expected], "traps: %s" % traps)
        self.assertEqual(r.status, 0, r.describe())
        self.assertEqual(r.report["checksum"], "ok", r.describe())
        self.assertEqual((r.report["mmu"], r.report["dcache"]), ("0", "0"), r.describe())
        # the registers the cache routines must keep reach the kernel (r7, r8 -> r1, r2)
        expect = {"load": dest, "r0": 0, "r1": b.r1, "r2": b.r2}
        self.assertEqual({k: r.int(k) for k in expect}, expect, r.describe())
        rows = {row for _, row, _ in dispatches}
        self.assertEqual(rows, {self.row}, "rows taken: %s" % dispatches)
        ops = [op for op, _, _ in dispatches]
        self.assertIn("on", ops)
        self.assertEqual(ops[-1], "off", dispatches)
        if deferred:
            # the image's clean of its copy leaves the data cache alone, then the copy turns
            # the caches on, cleans the kernel and turns them off
            self.assertEqual([(op, copy) for op, _, copy in dispatches],
                             [("flush", False), ("on", True), ("flush", True), ("off", True)])
        elif at is not None:
            # caches on before the copy, which the image then cleans
            self.assertEqual([(op, copy) for op, _, copy in dispatches],
                             [("on", False), ("flush", False), ("flush", True), ("off", True)])
        if self.row in ICACHE_ROWS:
            self.assertEqual(r.report["icache"], "1", "the turn-on leaves the I-cache on")
        if self.row in MMU_ROWS:
            self.check_table(table, dest)

    def check_table(self, table, dest):
        self.assertIsNotNone(table, "section table not readable at the kernel's entry")
        cached = 0x0E if self.row == 18 else 0x1E
        dest_mib = dest >> 20
        self.assertEqual(table[dest_mib], (dest_mib << 20) | 0xC02 | cached)
        # 256 cached MiB from the window's start, plus the two around the running code
        n = sum(1 for e in table if e & 0x1F == cached)
        self.assertGreaterEqual(n, 256)
        self.assertLessEqual(n, 258)
        for i, e in enumerate(table):
            self.assertEqual(e >> 20, i, "entry %d: 0x%08x" % (i, e))
            self.assertIn(e & 0xFFFFF, (0xC02 | cached, 0xC12), "entry %d: 0x%08x" % (i, e))


if __name__ == "__main__":
    CacheBoot.image, CacheBoot.board, CacheBoot.row = sys.argv[1], sys.argv[2], int(sys.argv[3])
    if sys.argv[4:5] == ["--at"]:
        CacheBoot.at = int(sys.argv[5], 0)
    elif sys.argv[4:5] == ["--decision-edge"]:
        CacheBoot.decision = int(sys.argv[5], 0)
    unittest.main(argv=sys.argv[:1], verbosity=1)
