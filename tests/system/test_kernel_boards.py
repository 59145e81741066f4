#!/usr/bin/python3
"""The test kernel started directly by QEMU's -kernel on every board of the board table:
checks the table's facts and the kernel's report (and the table stays honest)."""
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import systest  # noqa: E402


class KernelOnBoards(systest.ScratchTest):
    def check_direct_start(self, b, kernel):
        r = systest.run(b, kernel=kernel)
        self.assertEqual(r.status, 0, r.describe())
        self.assertEqual(r.report["checksum"], "ok", r.describe())
        expect = {"load": b.kernel_addr, "r0": 0, "r1": b.r1, "r2": b.r2, "midr": b.midr}
        self.assertEqual({k: r.int(k) for k in expect}, expect, r.describe())
        self.assertEqual(r.report["params"], b.params, r.describe())
        self.assertEqual(r.report["mode"], "hyp" if "virtualization=on" in b.machine else "svc")
        self.assertEqual((r.report["irq_masked"], r.report["fiq_masked"]), ("1", "1"))
        self.assertEqual((r.report["mmu"], r.report["dcache"]), ("0", "0"), r.describe())
        return r

    def test_every_board(self):
        for b in systest.BOARDS.values():
            with self.subTest(board=b.name):
                r = self.check_direct_start(b, systest.test_kernel())
                if b.params == "fdt":
                    self.assertEqual(r.report["fdt"], "ok", r.describe())
                    self.assertEqual(r.report["fdt_version"], "17")
                else:
                    self.assertEqual(r.int("atags") > 0, True, r.describe())
                if "hyp" in b.name:
                    self.assertEqual(r.report["hmmu"], "0", r.describe())

    def test_large_kernel(self):
        r = self.check_direct_start(systest.board("virt-a15"), systest.test_kernel("large"))
        self.assertEqual(r.int("image_size"), os.path.getsize(systest.test_kernel("large")))

    def test_one_wrong_byte_anywhere_is_caught(self):
        with open(systest.test_kernel("large"), "rb") as f:
            good = f.read()
        code_size = int.from_bytes(good[0x14:0x18], "little")
        # In the padding near the end, in the read-only data just before the padding, and
        # in the stored CRC itself.
        for offset in (len(good) - 1, code_size - 3, 0x0C):
            with self.subTest(offset=offset):
                bad = bytearray(good)
                bad[offset] ^= 0x10
                path = os.path.join(self.scratch, "bad.bin")
                with open(path, "wb") as f:
                    f.write(bad)
                r = systest.run("virt-a15", kernel=path)
                self.assertEqual(r.status, 1, r.describe())
                self.assertEqual(r.report["checksum"], "bad")


if __name__ == "__main__":
    unittest.main()
