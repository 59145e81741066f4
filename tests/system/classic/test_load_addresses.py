#!/usr/bin/python3
"""The image placed by the test loader where the overlap test and the cache decision take
their other branches, and the memory start read from exact device trees (QEMU's -dtb would
rewrite the memory nodes)."""
import os
import re
import struct
import unittest

from boot_images import KERNEL_OFFSET, image, symbols, systest

BOARD = systest.board("virt-a15")
RAM = BOARD.ram_base
TREE = 0x4C000000
LOW_TREE = 0x07000000  # integratorcp: RAM from 0
LOW_LOADER = 0x06000000

ONE_CELL = "#address-cells = <1>; #size-cells = <1>;"
TWO_CELLS = "#address-cells = <2>; #size-cells = <2>;"


def dts(root_cells, memory):
    return "/dts-v1/;\n/ { %s compatible = \"vorel,test\"; %s };\n" % (root_cells, memory)


# name, image, image address, tree source (None: an ATAG list at r2), kernel destination
CASES = [
    # The large kernel ends below this image: no copy although the image lies above it.
    ("large-no-copy", "boot-large", RAM + 0x4000000,
     dts(ONE_CELL, "memory@40000000 { device_type = \"memory\"; reg = <0x40000000 0x40000000>; };"),
     RAM + KERNEL_OFFSET),
    # Memory starts 1 MiB past a 2 MiB boundary above the guess: the kernel goes to the next
    # boundary, far enough above the image that it is not copied.
    ("base-above-guess", "boot-small", RAM + 0x20000,
     dts(ONE_CELL, "memory@40100000 { device_type = \"memory\"; reg = <0x40100000 0x3ff00000>; };"),
     RAM + 0x200000 + KERNEL_OFFSET),
    # The same start with the image just below it: the section table below the kernel would
    # land on the image, so the caches wait until the image has copied itself away.
    ("deferred-caches", "boot-large", RAM + 0x1F0000,
     dts(ONE_CELL, "memory@40100000 { device_type = \"memory\"; reg = <0x40100000 0x3ff00000>; };"),
     RAM + 0x200000 + KERNEL_OFFSET),
    ("two-cells", "boot-small", RAM + 0x1000000,
     dts(TWO_CELLS, "memory@100000000 { device_type = \"memory\"; reg = <1 0x40000000 0 0x1000000>; };"
         "memory@40100000 { device_type = \"memory\"; reg = <0 0x40100000 0 0x3ff00000>; };"),
     RAM + 0x200000 + KERNEL_OFFSET),
    ("guess-in-memory", "boot-small", RAM + 0x1000000,
     dts(TWO_CELLS, "memory@0 { device_type = \"memory\"; reg = <0 0 0 0x10000000>,"
         " <0 0x40000000 0 0x40000000>; };"),
     RAM + KERNEL_OFFSET),
    ("usable-memory-overrides-reg", "boot-small", RAM + 0x1000000,
     dts(ONE_CELL, "memory@40000000 { device_type = \"memory\"; reg = <0x40000000 0x40000000>;"
         " vorel,usable-memory = <0x40300000 0x3fd00000>; };"),
     RAM + 0x400000 + KERNEL_OFFSET),
    ("not-a-tree", "boot-small", RAM + 0x1000000, None, RAM + KERNEL_OFFSET),
]

# The image at its link address (0) on a board with RAM from 0, and memory from 1 MiB in
# the tree: no copy and no GOT fix-up, only the clearing of the zero-initialised data.
LINK_ADDRESS = ("link-address", "integratorcp-arm926", "boot-small", 0,
                dts(ONE_CELL, "memory@100000 { device_type = \"memory\"; reg = <0x100000 0x7f00000>; };"),
                0x200000 + KERNEL_OFFSET)


def atag_list():
    core = struct.pack("<5I", 5, 0x54410001, 0, 4096, 0)
    mem = struct.pack("<4I", 4, 0x54410002, 0x10000000, RAM)
    return core + mem + struct.pack("<2I", 0, 0)


class LoadAddresses(systest.ScratchTest):
    SCRATCH_PREFIX = "boot-load-"

    def test_cases(self):
        rows = [(c[0], "virt-a15") + c[1:] for c in CASES] + [LINK_ADDRESS]
        for name, board, img, addr, source, destination in rows:
            with self.subTest(name):
                b = systest.board(board)
                tree_at = TREE if b.ram_base == RAM else LOW_TREE
                params = os.path.join(self.scratch, name + ".bin")
                if source is None:
                    with open(params, "wb") as f:
                        f.write(atag_list())
                else:
                    systest.compile_dts(source, params)
                loader = systest.Loader(entry=addr, r1=b.r1, r2=tree_at)
                blobs = [(image(img), addr), (params, tree_at)]
                if addr == 0:
                    # QEMU's own boot code sits at 0 when it starts a -kernel: start the
                    # loader directly instead.
                    at = LOW_LOADER
                    blobs.append((loader.write(os.path.join(self.scratch, "loader.bin")), at))
                    r = systest.run(b, blobs=blobs, timeout=120,
                                    extra=["-device", "loader,addr=0x%x,cpu-num=0" % at])
                else:
                    r = systest.run(b, blobs=blobs, loader=loader, timeout=120)
                self.assertTrue(r.kernel_ran, r.describe())
                self.assertEqual(r.status, 0, r.describe())
                self.assertEqual(r.int("load"), destination, r.describe())
                self.assertEqual((r.int("r0"), r.int("r1"), r.int("r2")), (0, b.r1, tree_at))
                self.assertEqual(r.report["params"], "atags" if source is None else "fdt")
                self.assertEqual(r.report["mode"], "svc")
                self.assertEqual(r.report["checksum"], "ok")


    def test_garbage_behind_the_image(self):
        # RAM behind the file (zero-initialised data, stack, arena) full of ones: the entry
        # must clear the zero-initialised data itself. The UEFI path's firmware zeroes it,
        # QEMU's RAM starts zeroed; a loader need not.
        addr = RAM + 0x1000000
        img = image("boot-small")
        sym = symbols(img + ".elf")
        fill = os.path.join(self.scratch, "fill.bin")
        with open(fill, "wb") as f:
            f.write(b"\xff" * (sym["_arena_end"] - sym["header_end"]))
        loader = systest.Loader(entry=addr, r1=BOARD.r1, r2=BOARD.r2)
        r = systest.run(BOARD, blobs=[(img, addr), (fill, addr + sym["header_end"])],
                        loader=loader, timeout=30)
        self.assertTrue(r.kernel_ran, r.describe())
        self.assertEqual(r.status, 0, r.describe())

    def test_fiq_mode_entry(self):
        # FIQ mode banks r8-r12: the machine number, the tree pointer and the entry mode
        # must reach SVC all the same. The tree moves the memory start off the guess.
        addr = RAM + 0x1000000
        tree = systest.compile_dts(
            dts(ONE_CELL, "memory@40100000 { device_type = \"memory\"; reg = <0x40100000 0x3ff00000>; };"),
            os.path.join(self.scratch, "fiq.dtb"))
        loader = systest.Loader(entry=addr, r1=BOARD.r1, r2=TREE, fiq_mode=True)
        r = systest.run(BOARD, blobs=[(image("boot-small"), addr), (tree, TREE)], loader=loader,
                        timeout=30)
        self.assertTrue(r.kernel_ran, r.describe())
        self.assertEqual(r.status, 0, r.describe())
        self.assertEqual((r.int("r0"), r.int("r1"), r.int("r2")), (0, BOARD.r1, TREE))
        self.assertEqual(r.int("load"), RAM + 0x200000 + KERNEL_OFFSET)
        self.assertEqual(r.report["mode"], "svc")
        self.assertEqual((r.report["irq_masked"], r.report["fiq_masked"]), ("1", "1"))

    def test_user_mode_asks_for_svc(self):
        # QEMU does not serve the request (it stops with a register dump), which shows it
        # was made: r0 = 0x17 at the image's SVC #0x123456, still in user mode.
        addr = RAM + 0x1000000
        img = image("boot-small")
        loader = systest.Loader(entry=addr, r1=BOARD.r1, r2=BOARD.r2, user_mode=True)
        r = systest.run(BOARD, blobs=[(img, addr)], loader=loader, timeout=30)
        self.assertIn("Unsupported SemiHosting SWI 0x17", r.stderr, r.describe())
        self.assertIn("R00=00000017", r.stderr)
        self.assertIn("usr32", r.stderr)
        self.assertFalse(r.kernel_ran)
        pc = int(re.search(r"R15=([0-9a-f]{8})", r.stderr).group(1), 16) - addr
        sym = symbols(img + ".elf")
        self.assertTrue(sym["boot_entry"] < pc < sym["cache_decision"], hex(pc))


if __name__ == "__main__":
    unittest.main()
