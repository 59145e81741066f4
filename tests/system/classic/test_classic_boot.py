#!/usr/bin/python3
"""Classic boots of the image on virt: QEMU loads it at RAM + 0x10000 and jumps to its
first byte. The small kernel ends below entry_no_overlap (no copy); the large one overlaps
the image, which must copy itself above the kernel's end and restart there. In HYP the copy
also moves the hypervisor vectors: the kernel overwrites the original ones."""
import unittest

from boot_images import KERNEL_OFFSET, image, systest

CASES = [
    # name, image, board, mode the kernel must start in
    ("small", "boot-small", "virt-a15", "svc"),
    ("small-hyp", "boot-small", "virt-a15-hyp", "hyp"),
    ("large", "boot-large", "virt-a15", "svc"),
    ("large-hyp", "boot-large", "virt-a15-hyp", "hyp"),
]


class ClassicBoot(unittest.TestCase):
    def test_virt(self):
        for name, img, board, mode in CASES:
            with self.subTest(name):
                b = systest.board(board)
                r = systest.run(b, kernel=image(img), timeout=120)
                self.assertTrue(r.kernel_ran, r.describe())
                self.assertEqual(r.status, 0, r.describe())
                self.assertEqual(r.int("load"), b.ram_base + KERNEL_OFFSET)
                self.assertEqual((r.int("r0"), r.int("r1"), r.int("r2")), (0, b.r1, b.r2))
                rep = r.report
                self.assertEqual(rep["mode"], mode)
                self.assertEqual((rep["irq_masked"], rep["fiq_masked"]), ("1", "1"))
                self.assertEqual((rep["mmu"], rep["dcache"]), ("0", "0"))
                if mode == "hyp":
                    self.assertEqual((rep["hmmu"], rep["hdcache"]), ("0", "0"))
                self.assertEqual(rep["checksum"], "ok")
                self.assertEqual(rep["params"], "fdt")


if __name__ == "__main__":
    unittest.main()
