#!/usr/bin/python3
"""Damaged payloads end in fatal_halt: the image (built with its messages on the
semihosting console) says why, the kernel never runs, and the processor spins in the halt
loop."""
import subprocess
import unittest

from boot_images import image, systest

BOARD = systest.board("virt-a15")
CORRUPT = "XZ-compressed data is corrupt"
UNSUPPORTED = "Input was encoded with settings that are not supported by this XZ decoder"
CASES = [
    ("magic", "Input is not in the XZ format (wrong magic bytes)"),
    ("crc64", UNSUPPORTED),
    ("filter", UNSUPPORTED),  # the x86 branch converter instead of the ARM one
    ("flip", CORRUPT),
    ("check", CORRUPT),  # the block's CRC-32 does not match
    ("truncated", CORRUPT),
]


def halt_loop_address(elf):
    """The link address of fatal_halt's branch to itself."""
    dis = subprocess.run(["arm-none-eabi-objdump", "-d", "--disassemble=fatal_halt", elf],
                         capture_output=True, check=True).stdout.decode()
    for line in dis.splitlines():
        f = line.split("\t")
        if len(f) >= 4 and f[2].strip() == "b" and f[3].split()[0] == f[0].strip().rstrip(":"):
            return int(f[0].strip().rstrip(":"), 16)
    raise AssertionError("no halt loop in fatal_halt:\n" + dis)


class CorruptPayloads(unittest.TestCase):
    def test_each_ends_in_fatal_halt(self):
        for name, message in CASES:
            with self.subTest(name):
                img = image("boot-corrupt-" + name)
                r = systest.run(BOARD, kernel=img, stop_on="System halted")
                self.assertTrue(r.stopped, r.describe())
                self.assertEqual(r.semihosting, "Uncompressing Vorel...\n\n" + message +
                                 "\n\n -- System halted")
                self.assertFalse(r.kernel_ran)
                self.assertTrue(r.spinning, r.describe())
                spin = halt_loop_address(img + ".elf") + BOARD.kernel_addr
                self.assertEqual(set(r.pcs), {spin}, "not in fatal_halt's loop")

    def test_good_payload_messages(self):
        r = systest.run(BOARD, kernel=image("boot-small-messages"))
        self.assertTrue(r.semihosting.startswith(
            "Uncompressing Vorel... done, booting the kernel.\ntk=begin"), r.describe())
        self.assertEqual(r.status, 0, r.describe())


if __name__ == "__main__":
    unittest.main()
