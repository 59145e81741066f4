#!/usr/bin/python3
"""Starts in HYP from word-aligned load addresses that are not multiples of 32: HVBAR
ignores bits 4:0, so the image first moves itself to 32-byte-aligned vector tables. Classic
starts with and without the self-copy, and the UEFI re-entry with the HYP MMU off and on;
the kernel must start in HYP each time."""
import os
import unittest

from boot_images import KERNEL_OFFSET, image, symbols, systest

BOARD = systest.board("virt-a15-hyp")
RAM = BOARD.ram_base
OFFSETS = (0x4, 0x10, 0x1C)
TREE = 0x47000000
DESTINATION = 0x44008000
TABLE = 0x4F000000
TREE_SOURCE = ("/dts-v1/;\n/ { #address-cells = <1>; #size-cells = <1>;"
               " memory@40000000 { device_type = \"memory\"; reg = <0x40000000 0x40000000>; };"
               " chosen { bootargs = \"hyp\"; }; };\n")


class HypAlignment(systest.ScratchTest):
    SCRATCH_PREFIX = "boot-hyp-align-"

    def check(self, r, r1, r2):
        self.assertTrue(r.kernel_ran, r.describe())
        self.assertEqual(r.status, 0, r.describe())
        self.assertEqual((r.int("r0"), r.int("r1"), r.int("r2")), (0, r1, r2))
        rep = r.report
        self.assertEqual(rep["mode"], "hyp", r.describe())
        self.assertEqual((rep["mmu"], rep["dcache"], rep["hmmu"], rep["hdcache"]),
                         ("0", "0", "0", "0"))
        self.assertEqual(rep["checksum"], "ok")

    def test_classic(self):
        # far above the kernel: no copy; over the kernel's start: the self-copy as well
        bases = (("no-copy", RAM + 0x1000000, None),
                 ("copy", RAM + KERNEL_OFFSET, BOARD.spare_loader_addr))
        for name, base, loader_at in bases:
            for off in OFFSETS:
                with self.subTest("%s +0x%x" % (name, off)):
                    addr = base + off
                    loader = systest.Loader(entry=addr, r1=BOARD.r1, r2=BOARD.r2, at=loader_at)
                    r = systest.run(BOARD, blobs=[(image("boot-small"), addr)], loader=loader,
                                    timeout=20)
                    self.check(r, BOARD.r1, BOARD.r2)
                    self.assertEqual(r.int("load"), RAM + KERNEL_OFFSET)

    def test_uefi_reentry(self):
        tree = systest.compile_dts(TREE_SOURCE, os.path.join(self.scratch, "tree.dtb"))
        img = image("boot-small")
        entry = symbols(img + ".elf")["enter_boot_path_from_uefi"]
        for name, options in (("hyp-mmu-off", {}),
                              ("hyp-mmu-on", {"hyp_mmu_on": True, "table": TABLE})):
            for off in OFFSETS:
                with self.subTest("%s +0x%x" % (name, off)):
                    addr = 0x41000000 + off
                    loader = systest.Loader(entry=addr + entry, r0=DESTINATION, r1=TREE,
                                            r2=os.path.getsize(tree), **options)
                    r = systest.run(BOARD, blobs=[(img, addr), (tree, TREE)], loader=loader,
                                    timeout=20)
                    self.check(r, 0xFFFFFFFF, TREE)
                    self.assertEqual(r.int("load"), DESTINATION)
                    self.assertEqual(r.report["chosen.bootargs"], "hyp")


if __name__ == "__main__":
    unittest.main()
