#!/usr/bin/python3
"""enter_boot_path_from_uefi, called the way the UEFI stub calls it (destination, tree,
tree size) by the test loader, in each processor state the re-entry distinguishes. QEMU's
gdbstub shows the ranges the re-entry cleans and whether it leaves the caches deferred
(bit 0 of r4 at entry_no_overlap)."""
import os
import unittest

from boot_images import image, run_watched, symbols, systest

IMAGE_AT = 0x41000000
TREE = 0x47000000
DESTINATION = 0x44008000
TABLE = 0x4F000000
TREE_SOURCE = ("/dts-v1/;\n/ { #address-cells = <1>; #size-cells = <1>;"
               " memory@40000000 { device_type = \"memory\"; reg = <0x40000000 0x40000000>; };"
               " chosen { bootargs = \"from the re-entry\"; }; };\n")

# name, board, loader options, mode the kernel must start in, caches deferred
CASES = [
    ("svc-mmu-off", "virt-a15", {}, "svc", True),
    ("svc-mmu-on", "virt-a15", {"mmu_on": True, "table": TABLE}, "svc", False),
    ("hyp-mmu-off", "virt-a15-hyp", {}, "hyp", True),
    ("hyp-mmu-on", "virt-a15-hyp", {"hyp_mmu_on": True, "table": TABLE}, "hyp", False),
]


class UefiReentry(systest.ScratchTest):
    SCRATCH_PREFIX = "boot-uefi-"

    def test_states(self):
        work = self.scratch
        tree = systest.compile_dts(TREE_SOURCE, os.path.join(work, "tree.dtb"))
        size = os.path.getsize(tree)
        img = image("boot-small")
        sym = {k: IMAGE_AT + v for k, v in symbols(img + ".elf").items() if v < 0x100000}
        entry, join = sym["enter_boot_path_from_uefi"], sym["entry_no_overlap"]
        flush = sym["clean_invalidate_caches"]
        for name, board, options, mode, deferred in CASES:
            with self.subTest(name):
                seen = {"cleaned": []}

                def on_stop(stub, pc, regs):
                    if pc == flush and entry <= regs[14] < sym["reentry_end"]:
                        seen["cleaned"].append((regs[0], regs[1]))
                    if pc == join and "r4" not in seen:
                        seen["r4"] = regs[4]

                loader = systest.Loader(entry=entry, r0=DESTINATION, r1=TREE, r2=size, **options)
                r = run_watched(systest.board(board), [flush, join], on_stop,
                                blobs=[(img, IMAGE_AT), (tree, TREE)], loader=loader)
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
                # Its own code from cache_dispatch on, then the whole tree.
                self.assertEqual(seen["cleaned"], [(sym["cache_dispatch"], sym["reentry_end"]),
                                                   (TREE, TREE + size)])
                self.assertEqual((seen.get("r4", 0) & ~1, bool(seen.get("r4", 0) & 1)),
                                 (DESTINATION, deferred))


if __name__ == "__main__":
    unittest.main()
