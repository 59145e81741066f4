#!/usr/bin/python3
"""Classic starts by U-Boot's bootz on virt, in SVC and in HYP (virtualization=on, where
U-Boot stays in HYP and enters the image there). bootz reads the header's magic and
start/end words and enters the image at its first byte with r1 = 0 and r2 = its tree.

Rows: the image at 0x40400000; with an initrd and a command line longer than one report
line (bootz writes both into /chosen); copied by U-Boot over the kernel's destination first,
so that it has to move itself above the kernel's end (in HYP its hypervisor vectors too);
the 36 MiB kernel in HYP (the same move); a HYP start from an address that is not a
multiple of 32."""
import os
import unittest
from dataclasses import dataclass

from uboot_cases import IMAGE_ADDR, KERNEL_OFFSET, crc32, image, long_bootargs, pattern, \
    run_all, systest

INITRD_ADDR = 0x44000000  # U-Boot's ramdisk_addr_r; initrd_high=0xffffffff keeps it there
INITRD = pattern(300001, 5)
BOOTARGS = long_bootargs(55)  # 926 bytes: more than one typed command or report line


@dataclass
class Case:
    name: str
    board: str
    image: str = "boot-small"
    load: int = IMAGE_ADDR
    copy_to: int = None  # cp.b the image there first and start it from there
    initrd: bool = False  # with the initrd and bootargs
    moves: bool = False  # the kernel overlaps the image, which must copy itself away
    timeout = 60

    @property
    def mode(self):
        return "hyp" if self.board.endswith("-hyp") else "svc"


DEST = 0x40000000 + KERNEL_OFFSET
CASES = [
    Case("svc", "virt-a15"),
    Case("hyp", "virt-a15-hyp"),
    Case("svc-initrd-bootargs", "virt-a15", initrd=True),
    Case("svc-self-copy", "virt-a15", copy_to=DEST, moves=True),
    Case("hyp-self-copy", "virt-a15-hyp", copy_to=DEST, moves=True),
    Case("hyp-large", "virt-a15-hyp", image="boot-large", moves=True),
    # HVBAR ignores bits 4:0: the image must line its vectors up itself
    Case("hyp-load-plus-4", "virt-a15-hyp", load=IMAGE_ADDR + 0x4),
    Case("hyp-load-plus-0x10", "virt-a15-hyp", load=IMAGE_ADDR + 0x10),
    Case("hyp-load-plus-0x1c-self-copy", "virt-a15-hyp", load=IMAGE_ADDR + 0x1c,
         copy_to=DEST + 0x1c, moves=True),
]


class UBootClassic(systest.ScratchTest):
    SCRATCH_PREFIX = "uboot-classic-"
    SCRATCH_PER_CLASS = True

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.initrd = os.path.join(cls.scratch, "initrd.img")
        with open(cls.initrd, "wb") as f:
            f.write(INITRD)
        cls.results = run_all(CASES, cls.boot)

    @classmethod
    def boot(cls, case):
        img = image(case.image)
        blobs = [(img, case.load)] + ([(cls.initrd, INITRD_ADDR)] if case.initrd else [])
        with systest.UBoot(case.board, blobs=blobs, timeout=case.timeout) as u:
            tree = int(u.command("echo ${fdtcontroladdr}").strip(), 16)
            start = case.load
            if case.copy_to is not None:
                u.command("cp.b 0x%x 0x%x 0x%x" % (case.load, case.copy_to,
                                                   os.path.getsize(img)))
                start = case.copy_to
            initrd = "-"
            if case.initrd:
                u.setenv("bootargs", BOOTARGS)
                initrd = "0x%x:0x%x" % (INITRD_ADDR, len(INITRD))
            r = u.boot("bootz 0x%x %s ${fdtcontroladdr}" % (start, initrd))
            return tree, start, os.path.getsize(img), r

    def test_bootz(self):
        for case in CASES:
            with self.subTest(case.name):
                result = self.results[case.name]
                if isinstance(result, Exception):
                    raise result
                tree, start, size, r = result
                self.check(case, tree, start, size, r)

    def check(self, case, tree, start, size, r):
        self.assertTrue(r.kernel_ran, r.describe())
        self.assertEqual(r.status, 0, r.describe())
        rep = r.report
        self.assertEqual(r.int("load"), DEST, r.describe())
        self.assertEqual((r.int("r0"), r.int("r1"), r.int("r2")), (0, 0, tree))
        self.assertEqual(rep["mode"], case.mode)
        self.assertEqual((rep["irq_masked"], rep["fiq_masked"]), ("1", "1"))
        self.assertEqual((rep["mmu"], rep["dcache"]), ("0", "0"))
        if case.mode == "hyp":
            self.assertEqual((rep["hmmu"], rep["hdcache"]), ("0", "0"))
            # The last hypervisor vectors are the image's own: in the copy above the
            # kernel's end when it had to move, else where U-Boot started it.
            hvbar = r.int("hvbar")
            if case.moves:
                self.assertGreaterEqual(hvbar, DEST + r.int("image_size"), r.describe())
            else:
                self.assertTrue(start <= hvbar < start + size, r.describe())
        self.assertEqual(rep["checksum"], "ok")
        self.assertEqual((rep["params"], rep["fdt"]), ("fdt", "ok"))
        if case.initrd:
            self.assertEqual(rep.get("chosen.bootargs"), BOOTARGS, r.describe())
            self.assertEqual(r.int("classic_initrd_size"), len(INITRD), r.describe())
            self.assertEqual(r.int("classic_initrd_crc32"), crc32(INITRD))
        else:
            self.assertNotIn("chosen.bootargs", rep)
            self.assertNotIn("classic_initrd_size", rep)


if __name__ == "__main__":
    unittest.main(verbosity=2)
