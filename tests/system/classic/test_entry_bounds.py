#!/usr/bin/python3
"""The bounds of the cache decision and of the overlap test, each met exactly and missed by
a few bytes: the image is placed so that the kernel's destination (RAM start + 0x8000, or
2 MiB further up when the tree's memory starts there) lies on or next to the bound, and
QEMU's gdbstub shows whether the caches were deferred (bit 0 of r4 at
entry_resume_after_copy) and whether the image reached entry_no_overlap where it was
loaded (no copy)."""
import os
import tempfile
import unittest

from boot_images import KERNEL_OFFSET, image, run_watched, symbols, systest

# RAM from 0 and nothing of QEMU's own in it when no -kernel is given: the image may lie
# anywhere near the start of RAM. The test loader is started directly.
BOARD = systest.board("integratorcp-arm926")
RAM = BOARD.ram_base
TREE = RAM + 0x7000000
LOADER = RAM + 0x6000000
DEFER_MARGIN = 0x103FF8
NO_OVERLAP_SPAN = 0x14000
MEMORY = {
    "ram": "memory@0 { device_type = \"memory\"; reg = <0 0x8000000>; };",
    "high": "memory@200000 { device_type = \"memory\"; reg = <0x200000 0x7e00000>; };",
}
DEST = {"ram": RAM + KERNEL_OFFSET, "high": RAM + 0x200000 + KERNEL_OFFSET}


def cases(sym, kernel_size):
    here, limit = sym["cache_decision"], sym["_bss_end"] + DEFER_MARGIN
    stack, no_overlap = sym["_stack_top"], sym["entry_no_overlap"]
    ram, high = DEST["ram"], DEST["high"]
    # name, memory node, load address, caches deferred, image copied
    return [
        ("destination at the deciding code", "ram", ram - here, False, True),
        ("destination just above it", "ram", ram - here - 32, True, True),
        ("destination at the window's end", "high", high - limit, False, False),
        ("destination just below it", "high", high - limit + 8, True, False),
        # Deferred there, so the overlap test compares r4 with its bit 0 set.
        ("destination at stack top + 80 KiB", "high", high - stack - NO_OVERLAP_SPAN, True, False),
        ("destination just below that", "high", high - stack - NO_OVERLAP_SPAN + 8, True, True),
        # The kernel's last byte directly below entry_no_overlap (a 4-byte aligned load).
        ("kernel ending at entry_no_overlap", "ram", ram + kernel_size - no_overlap, False, False),
        ("kernel ending just past it", "ram", ram + kernel_size - no_overlap - 4, False, True),
    ]


def boot(img, tree, load, dest, sym):
    """Boots img at load; returns (Run, r4 at the first entry_resume_after_copy, whether
    entry_no_overlap ran at load before the kernel started at dest)."""
    resume, no_overlap = load + sym["entry_resume_after_copy"], load + sym["entry_no_overlap"]
    seen = {}

    def on_stop(stub, pc, regs):
        if pc == dest:
            seen["kernel"] = True  # from here on the kernel's code runs at these addresses
        if pc == resume and "r4" not in seen:
            seen["r4"] = regs[4]
        if pc == no_overlap and "kernel" not in seen:
            seen["no_copy"] = True

    with tempfile.TemporaryDirectory(prefix="boot-bounds-") as d:
        loader = systest.Loader(entry=load, r1=BOARD.r1, r2=TREE).write(os.path.join(d, "loader"))
        r = run_watched(BOARD, [dest, resume, no_overlap], on_stop,
                        blobs=[(img, load), (tree, TREE), (loader, LOADER)],
                        extra=["-device", "loader,addr=0x%x,cpu-num=0" % LOADER])
    return r, seen.get("r4"), seen.get("no_copy", False)


class EntryBounds(systest.ScratchTest):
    SCRATCH_PREFIX = "boot-bounds-"

    def test_bounds(self):
        work = self.scratch
        img = image("boot-small")
        sym = symbols(img + ".elf")
        kernel_size = os.path.getsize(systest.test_kernel("small"))
        trees = {}
        for name, memory in MEMORY.items():
            source = "/dts-v1/;\n/ { #address-cells = <1>; #size-cells = <1>; %s };\n" % memory
            trees[name] = systest.compile_dts(source, os.path.join(work, name + ".dtb"))
        for name, memory, load, deferred, copied in cases(sym, kernel_size):
            with self.subTest(name):
                r, r4, reached = boot(img, trees[memory], load, DEST[memory], sym)
                self.assertTrue(r.kernel_ran, r.describe())
                self.assertEqual(r.status, 0, r.describe())
                self.assertEqual(r.report["checksum"], "ok")
                self.assertEqual(r.int("load"), DEST[memory])
                self.assertIsNotNone(r4, "entry_resume_after_copy not reached")
                self.assertEqual((r4 & ~1, bool(r4 & 1)), (DEST[memory], deferred))
                self.assertEqual(not reached, copied)


if __name__ == "__main__":
    unittest.main()
