#!/usr/bin/python3
"""enter_boot_path_from_uefi, called the way the UEFI stub calls it (destination, tree,
tree size) by the test loader, in each processor state the re-entry distinguishes."""
import os
import shutil
import unittest

from boot_images import image, symbols, systest

IMAGE_AT = 0x41000000
TREE = 0x47000000
DESTINATION = 0x44008000
TABLE = 0x4F000000
TREE_SOURCE = ("/dts-v1/;\n/ { #address-cells = <1>; #size-cells = <1>;"
               " memory@40000000 { device_type = \"memory\"; reg = <0x40000000 0x40000000>; };"
               " chosen { bootargs = \"from the re-entry\"; }; };\n")

# name, board, loader options, mode the kernel must start in
CASES = [
    ("svc-mmu-off", "virt-a15", {}, "svc"),
    ("svc-mmu-on", "virt-a15", {"mmu_on": True, "table": TABLE}, "svc"),
    ("hyp-mmu-off", "virt-a15-hyp", {}, "hyp"),
    ("hyp-mmu-on", "virt-a15-hyp", {"hyp_mmu_on": True, "table": TABLE}, "hyp"),
]


class UefiReentry(unittest.TestCase):
    def test_states(self):
        work = systest.work_dir("boot-uefi-")
        self.addCleanup(shutil.rmtree, work, True)
        tree = systest.compile_dts(TREE_SOURCE, os.path.join(work, "tree.dtb"))
        size = os.path.getsize(tree)
        img = image("boot-small")
        entry = IMAGE_AT + symbols(img + ".elf")["enter_boot_path_from_uefi"]
        for name, board, options, mode in CASES:
            with self.subTest(name):
                loader = systest.Loader(entry=entry, r0=DESTINATION, r1=TREE, r2=size, **options)
                r = systest.run(systest.board(board), blobs=[(img, IMAGE_AT), (tree, TREE)],
                                loader=loader, timeout=60)
                self.assertTrue(r.kernel_ran, r.describe())
                self.assertEqual(r.status, 0, r.describe())
                self.assertEqual(r.int("load"), DESTINATION)
                self.assertEqual((r.int("r0"), r.int("r1"), r.int("r2")), (0, 0xFFFFFFFF, TREE))
                rep = r.report
                self.assertEqual(rep["mode"], mode)
                self.assertEqual((rep["mmu"], rep["dcache"]), ("0", "0"))
                if mode == "hyp":
                    self.assertEqual((rep["hmmu"], rep["hdcache"]), ("0", "0"))
                self.assertEqual(rep["checksum"], "ok")
                self.assertEqual(rep["chosen.bootargs"], "from the re-entry")


if __name__ == "__main__":
    unittest.main()
