#!/usr/bin/python3
"""The initrd through LoadFile2 on U-Boot's UEFI. U-Boot offers it only to a boot option
run by its boot manager: Boot0001 names the image on a virtio FAT disk and, as a second
instance, the initrd media device path followed by the initrd file; BootOrder lists it. The
test puts both variables into memory, U-Boot stores them (`setenv -e -i`) and `bootefi
bootmgr` starts the option. The option's OptionalData is the stub's load options."""
import os
import subprocess
import unittest
from dataclasses import dataclass

from uboot_cases import crc32, image, pattern, run_all, systest
import load_option as lo

# How this U-Boot names its first virtio disk (seen in its memory after a `load` from
# one): a vendor node of its root device, then one of the disk with the device number. The
# initrd's file path has to start with it; the image's could be a lone file path.
DISK = [lo.vendor_hardware("e61d73b9-a384-4acc-aeab-82e828f3628b"),
        lo.vendor_hardware("63293792-adf5-9325-b99f-4e0e455c1b1e", b"\0")]
OPTION_ADDR, ORDER_ADDR = 0x40300000, 0x40310000
INITRD = pattern(300003, 9)
OPTIONS = "tk.from=bootmgr tk.word=%s" % ("x" * 40)
INITRD_WINDOW = 0x20000000  # the initrd lies below the kernel's 4 MiB block + 512 MiB


@dataclass
class Case:
    name: str
    board: str


CASES = [Case("svc", "virt-a15"), Case("hyp", "virt-a15-hyp")]


class UBootBootManager(systest.ScratchTest):
    SCRATCH_PREFIX = "uboot-bootmgr-"
    SCRATCH_PER_CLASS = True

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.disk = cls.fat_disk(image("boot-small"))
        paths = lo.device_path(DISK + [lo.file_path("\\boot\\vorel.efi")],
                               [lo.vendor_media(lo.INITRD_MEDIA_GUID)] + DISK +
                               [lo.file_path("\\boot\\initrd.img")])
        cls.option = lo.load_option("vorel", paths, (OPTIONS + "\0").encode("utf-16-le"))
        for name, data in (("boot0001.bin", cls.option), ("bootorder.bin", lo.boot_order(1))):
            with open(os.path.join(cls.scratch, name), "wb") as f:
                f.write(data)
        cls.results = run_all(CASES, cls.boot)

    @classmethod
    def fat_disk(cls, efi_image):
        """A FAT volume without a partition table: /boot/vorel.efi and /boot/initrd.img."""
        initrd = os.path.join(cls.scratch, "initrd.img")
        with open(initrd, "wb") as f:
            f.write(INITRD)
        disk = os.path.join(cls.scratch, "disk.img")
        with open(disk, "wb") as f:
            f.truncate(16 << 20)
        for args in (["mkfs.vfat", disk], ["mmd", "-i", disk, "::/boot"],
                     ["mcopy", "-i", disk, efi_image, "::/boot/vorel.efi"],
                     ["mcopy", "-i", disk, initrd, "::/boot/initrd.img"]):
            subprocess.run(args, check=True, stdout=subprocess.DEVNULL)
        return disk

    @classmethod
    def boot(cls, case):
        blobs = [(os.path.join(cls.scratch, "boot0001.bin"), OPTION_ADDR),
                 (os.path.join(cls.scratch, "bootorder.bin"), ORDER_ADDR)]
        disk = ["-drive", "file=%s,format=raw,if=virtio,readonly=on" % cls.disk]
        with systest.UBoot(case.board, blobs=blobs, extra=disk) as u:
            u.command("virtio scan")
            u.command("setenv -e -nv -bs -rt -i 0x%x:0x%x Boot0001" % (OPTION_ADDR,
                                                                       len(cls.option)))
            u.command("setenv -e -nv -bs -rt -i 0x%x:0x2 BootOrder" % ORDER_ADDR)
            return u.boot("bootefi bootmgr ${fdtcontroladdr}")

    def test_initrd_from_boot_option(self):
        for case in CASES:
            with self.subTest(case.name):
                r = self.results[case.name]
                if isinstance(r, Exception):
                    raise r
                self.assertTrue(r.kernel_ran, r.describe())
                self.assertEqual(r.status, 0, r.describe())
                self.assertEqual(r.report["mode"], case.name)
                self.assertIn("EFI stub: Loaded initrd from VOREL_EFI_INITRD_MEDIA_GUID "
                              "device path", r.console, r.describe())
                self.assertEqual(r.int("initrd_size"), len(INITRD), r.describe())
                self.assertEqual(r.int("initrd_crc32"), crc32(INITRD))
                self.assertEqual(r.report["efi_mmap_type.initrd"], "2")  # EfiLoaderData
                end = int(r.report["chosen.vorel,initrd-end"], 16)
                self.assertLessEqual(end, (r.int("load") & ~0x3FFFFF) + INITRD_WINDOW)
                self.assertEqual(r.report.get("chosen.bootargs"), OPTIONS)


if __name__ == "__main__":
    unittest.main(verbosity=2)
