#!/usr/bin/python3
"""The image started by real UEFI firmware (QEMU virt with the 32-bit ARM AAVMF build) with
the test kernel as payload: what the stub printed, and what the kernel found."""
import os
import re
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
import systest  # noqa: E402

FIRMWARE = "/usr/share/AAVMF/AAVMF32_CODE.fd"
EFI_LOADER_DATA = 2
EFI_MEMORY_RUNTIME = 1 << 63
RUNTIME_VIRT_START = 0x20000000
BOOTING = "EFI stub: Booting Vorel Kernel..."
EXITING = "EFI stub: Exiting boot services..."
KERNEL_ZERO_INIT = 0x4000  # the images' "KLSZ" zero-initialised size (tests/system/classic)


def image(name):
    path = os.path.join(systest.build_dir(), "images", name)
    if not os.path.exists(path):
        raise FileNotFoundError("%s is missing: run tools/build target" % path)
    return path


def boot(name, append=None):
    return systest.run("virt-a15", kernel=image(name), bios=FIRMWARE, append=append, timeout=60)


def memory_map(r):
    """The final memory map as the kernel read it: (type, phys, pages, attr, virt) tuples."""
    out = []
    for i in range(int(r.report["efi_mmap_entries"])):
        t, phys, pages, attr, virt = r.report["efi_mmap.%d" % i].split()
        out.append((int(t), int(phys, 16), int(pages, 16), int(attr, 16), int(virt, 16)))
    return out


class UefiBoot(unittest.TestCase):
    def check_kernel(self, r, append):
        """The hand-over the kernel sees after any UEFI start."""
        d = r.describe()
        self.assertTrue(r.kernel_ran, d)
        self.assertEqual(r.status, 0, d)
        self.assertEqual(r.report["checksum"], "ok", d)
        self.assertEqual((r.int("r0"), r.int("r1")), (0, 0xFFFFFFFF), d)
        self.assertEqual(r.report["params"], "fdt", d)
        self.assertEqual(r.report["fdt"], "ok", d)
        self.assertEqual(r.report["fdt_version"], "17", d)
        self.assertEqual(r.report["fdt_rsvmap_entries"], "0", d)
        self.assertEqual(r.report["fdt_aligned8"], "1", d)
        self.assertEqual(r.report.get("chosen.bootargs"), append, d)
        self.assertEqual(r.report["efi_systab"], "ok", d)
        self.assertEqual(r.report["efi_systab_signature"], "IBI SYST", d)
        self.assertEqual(r.report["efi_mmap"], "ok", d)
        self.assertEqual(int(r.report["efi_mmap_type.kernel"]), EFI_LOADER_DATA, d)
        self.assertEqual((r.report["mmu"], r.report["dcache"]), ("0", "0"), d)
        # The destination is a 2 MiB-aligned kernel base + 0x8000.
        self.assertEqual(r.int("load") & 0x1FFFFF, 0x8000, d)

    def test_plain_boot(self):
        append = "console=ttyAMA0 root=/dev/vda"
        r = boot("boot-small", append)
        self.check_kernel(r, append)
        self.assertIn(BOOTING, r.console, r.describe())
        self.assertIn(EXITING, r.console, r.describe())
        self.assertLess(r.console.index(BOOTING), r.console.index(EXITING))
        # Runtime regions carry packed virtual addresses from 0x20000000.
        runtime = [d for d in memory_map(r) if d[3] & EFI_MEMORY_RUNTIME]
        self.assertTrue(runtime, r.describe())
        for t, phys, pages, attr, virt in runtime:
            self.assertGreaterEqual(virt, RUNTIME_VIRT_START, r.describe())

    def test_no_options(self):
        r = boot("boot-small")
        self.check_kernel(r, None)
        self.assertIn(BOOTING, r.console, r.describe())

    def test_quiet(self):
        r = boot("boot-small", "quiet")
        self.check_kernel(r, "quiet")
        self.assertNotIn(BOOTING, r.console, r.describe())
        self.assertNotIn(EXITING, r.console, r.describe())

    def test_debug_names_the_destination(self):
        r = boot("boot-small", "efi=debug")
        self.check_kernel(r, "efi=debug")
        m = re.search(r"EFI stub: DEBUG: image addr == 0x([0-9a-f]+), reserve_addr == 0x([0-9a-f]+)",
                      r.console)
        self.assertIsNotNone(m, r.describe())
        self.assertEqual(int(m.group(1), 16), r.int("load"))
        self.assertEqual(int(m.group(1), 16) - int(m.group(2), 16), 0x5000)

    def test_novamap_keeps_physical_addresses(self):
        r = boot("boot-small", "efi=novamap")
        self.check_kernel(r, "efi=novamap")
        runtime = [d for d in memory_map(r) if d[3] & EFI_MEMORY_RUNTIME]
        self.assertTrue(runtime, r.describe())
        for t, phys, pages, attr, virt in runtime:
            self.assertEqual(virt, phys, r.describe())

    def test_kernel_larger_than_32_mib(self):
        r = boot("boot-large", "efi=debug")
        self.check_kernel(r, "efi=debug")
        self.assertGreater(r.int("image_size"), 32 << 20)
        # The kernel and the 16 KiB of zero-initialised data its image asks for ("KLSZ") lie
        # wholly in one loader-data range of the final map: the region grew past 32 MiB.
        load, size = r.int("load"), r.int("image_size") + KERNEL_ZERO_INIT
        holder = [d for d in memory_map(r) if d[1] <= load < d[1] + d[2] * 4096]
        self.assertEqual(len(holder), 1, r.describe())
        t, phys, pages, attr, virt = holder[0]
        self.assertEqual(t, EFI_LOADER_DATA, r.describe())
        self.assertGreaterEqual(phys + pages * 4096, load + size, r.describe())
        m = re.search(r"reserve_addr == 0x([0-9a-f]+)", r.console)
        self.assertIsNotNone(m, r.describe())
        self.assertLessEqual(int(m.group(1), 16), load - 0x5000)


if __name__ == "__main__":
    unittest.main()
