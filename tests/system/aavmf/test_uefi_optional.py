"""The optional UEFI steps on real firmware (QEMU virt, AAVMF32), with the test kernel
reporting what it received: the initrd from QEMU's -initrd, "noinitrd", a "dtb=" file from
a FAT volume started by the UEFI shell's startup script, the display table of a ramfb
adapter with "video=efifb:list" and with a resolution request, the seed table of a virtio
RNG, and a boot that quiesces PCI bus masters. The TPM log table, which needs a TPM, is
in test_tpm_log.py."""
import os
import shutil
import struct
import sys
import unittest
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import systest  # noqa: E402

CODE = "/usr/share/AAVMF/AAVMF32_CODE.fd"
DISPLAY_GUID = "e03fc20a-85dc-406e-b90e-4ab502371d95"
SEED_GUID = "1ce1e5bc-7ceb-42f2-81e5-8aadf180f57b"
BOARD = "virt-a15"


def image():
    path = os.path.join(systest.build_dir(), "images", "boot-small")
    if not os.path.exists(path):
        raise FileNotFoundError("%s is missing: run tools/build target" % path)
    return path


def tables(run):
    """{guid: bytes} of the configuration tables the kernel found."""
    out = {}
    for i in range(run.int("efi_tables")):
        g = run.report.get("efi_table.%d.guid" % i)
        raw = run.report.get("efi_table.%d.bytes" % i, "")
        out[g] = bytes.fromhex(raw.replace(" ", ""))
    return out


class OptionalSteps(systest.ScratchTest):
    SCRATCH_PREFIX = "uefi-opt-"

    def boot(self, extra=(), timeout=90, **kw):
        # 512 MiB: all of RAM lies where the test kernel reads the tree and the tables.
        r = systest.run(BOARD, bios=CODE, timeout=timeout, extra=["-m", "512"] + list(extra),
                        **kw)
        self.assertTrue(r.kernel_ran, r.describe())
        self.assertEqual(r.status, 0, r.describe())
        return r

    def test_initrd_display_list_and_seed(self):
        initrd = os.path.join(self.scratch, "initrd.img")
        payload = bytes((i * 37 + 11) & 0xFF for i in range(300000))
        with open(initrd, "wb") as f:
            f.write(payload)
        r = self.boot(kernel=image(), initrd=initrd, append="video=efifb:list",
                      extra=["-device", "ramfb", "-device", "virtio-rng-device"])
        # The initrd reaches /chosen with the right bytes at that range.
        self.assertIn("chosen.vorel,initrd-start", r.report, r.describe())
        start = int(r.report["chosen.vorel,initrd-start"], 16)
        end = int(r.report["chosen.vorel,initrd-end"], 16)
        self.assertEqual(end - start, len(payload))
        self.assertEqual(r.int("initrd_crc32"), zlib.crc32(payload))
        self.assertIn("Loaded initrd from VOREL_EFI_INITRD_MEDIA_GUID device path", r.console)

        # "list" printed the modes and the key prompt, and the boot went on after it.
        self.assertIn("Available graphics modes are 0-", r.console)
        self.assertIn("Press any key to continue (or wait 10 seconds)", r.console)
        current = [l for l in r.console.splitlines() if l.startswith("Mode ") and " *" in l[8:11]]
        self.assertEqual(len(current), 1, r.console)
        res = current[0].split("Resolution ")[1].split("-")[0]
        width, height = (int(v) for v in res.split("x"))

        # The display table describes that mode.
        t = tables(r)
        self.assertIn(DISPLAY_GUID, t, r.describe())
        d = t[DISPLAY_GUID]
        self.assertEqual(d[0x0F], 0x70)
        self.assertEqual(struct.unpack_from("<HHH", d, 0x12), (width, height, 32))
        stride = struct.unpack_from("<H", d, 0x24)[0]
        self.assertEqual(stride, width * 4)
        self.assertEqual(struct.unpack_from("<I", d, 0x1C)[0], stride * height)
        self.assertEqual(struct.unpack_from("<I", d, 0x36)[0] & 1, 1)

        # The seed table holds 32 bytes (no earlier stage left one).
        self.assertIn(SEED_GUID, t, r.describe())
        self.assertEqual(struct.unpack_from("<I", t[SEED_GUID], 0)[0], 32)

    def test_noinitrd_pci_quiescing_and_a_resolution(self):
        initrd = os.path.join(self.scratch, "initrd.img")
        with open(initrd, "wb") as f:
            f.write(b"\x55" * 4096)
        r = self.boot(kernel=image(), initrd=initrd,
                      append="noinitrd efi=disable_early_pci_dma video=efifb:1024x768",
                      # A device behind a PCIe root port: off bus 0, behind a bridge.
                      extra=["-device", "ramfb", "-device", "pcie-root-port,id=rp1,chassis=1",
                             "-device", "virtio-rng-pci,bus=rp1"])
        self.assertNotIn("chosen.vorel,initrd-start", r.report, r.describe())
        self.assertNotIn("chosen.vorel,initrd-end", r.report)
        self.assertNotIn("initrd", r.console.lower().replace("noinitrd", ""))
        # The requested mode was set and the table describes it.
        self.assertNotIn("ERROR", r.console, r.describe())
        d = tables(r)[DISPLAY_GUID]
        self.assertEqual(struct.unpack_from("<HH", d, 0x12), (1024, 768))
        self.assertEqual(struct.unpack_from("<H", d, 0x24)[0], 1024 * 4)

    def test_dtb_file_from_the_shell(self):
        volume = os.path.join(self.scratch, "fat")
        os.makedirs(os.path.join(volume, "boot"))
        shutil.copy(image(), os.path.join(volume, "vorel.efi"))
        systest.compile_file_tree(os.path.join(volume, "boot", "board.dtb"), 0x40000000)
        with open(os.path.join(volume, "startup.nsh"), "w") as f:
            f.write("fs0:\r\n\\vorel.efi dtb=/boot/board.dtb\r\n")
        r = self.boot(timeout=120, extra=[
            "-drive", "file=fat:rw:%s,format=raw,if=virtio" % volume])
        self.assertIn("Using DTB from command line", r.console, r.describe())
        self.assertEqual(r.report.get("chosen.vorel,from-file"), "yes", r.describe())


if __name__ == "__main__":
    unittest.main(verbosity=2)
