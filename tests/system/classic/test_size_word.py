#!/usr/bin/python3
"""A damaged decompressed_size_word (the one payload word no checksum covers): the decoder's
output is bounded by it and a stream that decodes to any other length is corrupt, so every
damaged word ends in the fatal halt, on the classic path and after a UEFI start, and never
in the kernel. A word whose kernel would end, or whose copy of the image would reach, past
4 GiB halts in the entry before anything is written."""
import os
import struct
import unittest

from boot_images import image, symbols, systest
from test_corrupt_payloads import halt_loop_address

BOARD = systest.board("virt-a15")
HALTED = "\n\nXZ-compressed data is corrupt\n\n -- System halted"
DECODED = "Uncompressing Vorel..." + HALTED
IMAGE_AT = 0x41000000
TREE = 0x47000000
DESTINATION = 0x44008000
TREE_SOURCE = "/dts-v1/;\n/ { #address-cells = <1>; #size-cells = <1>; chosen { }; };\n"


def damaged_words(real):
    """(name, word, what the classic start says)."""
    return [
        ("0", 0, DECODED),
        ("1", 1, DECODED),
        ("0x100", 0x100, DECODED),
        ("one less", real - 1, DECODED),
        ("one more", real + 1, DECODED),  # decodes whole, but ends short of the word
        ("past 4 GiB", 0xFFFFFFFF, HALTED),  # the kernel's end would wrap
        ("copy past 4 GiB", 0xBFFF0000, HALTED),  # ends below 4 GiB; its copy would not
    ]


class SizeWord(systest.ScratchTest):
    SCRATCH_PREFIX = "boot-size-word-"

    def setUp(self):
        super().setUp()
        self.img = image("boot-small-messages")
        self.sym = symbols(self.img + ".elf")
        self.at = self.sym["decompressed_size_word"]
        with open(self.img, "rb") as f:
            self.data = f.read()
        self.real, = struct.unpack_from("<I", self.data, self.at)
        self.spin = halt_loop_address(self.img + ".elf")

    def patched(self, name, word):
        path = os.path.join(self.scratch, name.replace(" ", "-"))
        data = bytearray(self.data)
        struct.pack_into("<I", data, self.at, word)
        with open(path, "wb") as f:
            f.write(data)
        return path

    def check_halt(self, r, says, load):
        self.assertTrue(r.stopped, r.describe())
        self.assertEqual(r.semihosting, says, r.describe())
        self.assertFalse(r.kernel_ran)
        self.assertTrue(r.spinning, r.describe())
        self.assertEqual(set(r.pcs), {load + self.spin}, "not in fatal_halt's loop")

    def test_classic(self):
        for name, word, says in damaged_words(self.real):
            with self.subTest(name):
                r = systest.run(BOARD, kernel=self.patched(name, word), stop_on="System halted",
                                timeout=30)
                self.check_halt(r, says, BOARD.kernel_addr)

    def test_uefi_reentry(self):
        # The re-entry as the stub calls it, into a destination the test keeps free.
        tree = systest.compile_dts(TREE_SOURCE, os.path.join(self.scratch, "tree.dtb"))
        entry = IMAGE_AT + self.sym["enter_boot_path_from_uefi"]
        for name, word, _ in damaged_words(self.real):
            with self.subTest(name):
                loader = systest.Loader(entry=entry, r0=DESTINATION, r1=TREE,
                                        r2=os.path.getsize(tree))
                r = systest.run(BOARD, blobs=[(self.patched(name, word), IMAGE_AT), (tree, TREE)],
                                loader=loader, stop_on="System halted", timeout=30)
                self.check_halt(r, DECODED, IMAGE_AT)

    def test_uefi_firmware(self):
        # A real UEFI start: the stub sizes the kernel's region from the word. Too small a
        # word gets a 32 MiB region and the decoder stops at the word; a word the region
        # cannot be sized for in 32 bits is refused by the stub before anything is written.
        r = systest.run(BOARD, kernel=self.patched("0x100", 0x100), bios=systest.AAVMF32_CODE,
                        stop_on="System halted", timeout=60)
        self.assertEqual(r.semihosting, DECODED, r.describe())
        self.assertTrue(r.spinning, r.describe())
        self.assertFalse(r.kernel_ran)
        r = systest.run(BOARD, kernel=self.patched("past 4 GiB", 0xFFFFFFFF),
                        bios=systest.AAVMF32_CODE, timeout=40)
        self.assertIn("ERROR: Unable to allocate memory for uncompressed kernel.", r.console,
                      r.describe())
        self.assertNotIn("Uncompressing", r.semihosting)
        self.assertFalse(r.kernel_ran)


if __name__ == "__main__":
    unittest.main()
