#!/usr/bin/python3
"""The test kernel's build tool: header fields, CRC-32, padding made of A32 code, errors."""
import os
import struct
import subprocess
import sys
import unittest
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import systest  # noqa: E402

TOOL = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "kernel",
                    "make_test_kernel.py")


def read(path):
    with open(path, "rb") as f:
        return f.read()


class MakeTestKernel(systest.ScratchTest):
    def test_header_and_crc(self):
        for size in (None, "1M", str(3 * 1024 * 1024 + 4)):
            with self.subTest(size=size):
                out = os.path.join(self.scratch, "k.bin")
                args = [] if size is None else ["--size", size]
                subprocess.run([TOOL, systest.paths.test_kernel_elf(), out] + args, check=True)
                data = read(out)
                magic, image_size, crc, stack, code = struct.unpack_from("<5I", data, 4)
                self.assertEqual(magic, 0x314B5456)
                self.assertEqual(image_size, len(data))
                if size is not None:
                    self.assertEqual(len(data), int(size[:-1]) << 20 if size[-1] == "M" else int(size))
                self.assertEqual(stack, 0x4000)
                self.assertLessEqual(code, len(data))
                self.assertEqual(crc, zlib.crc32(data[:12] + bytes(4) + data[16:]))

    # Padding must be real A32 code, so that the image's ARM branch filter has work: count
    # BL instructions (condition "always", opcode 0xEB) among its words.
    def test_padding_is_a32_code(self):
        out = systest.make_test_kernel(os.path.join(self.scratch, "k.bin"), "4M")
        data = read(out)
        code = struct.unpack_from("<I", data, 0x14)[0]
        words = struct.unpack_from("<%dI" % ((len(data) - code) // 4), data, code)
        bl = sum(1 for w in words if w >> 24 == 0xEB)
        self.assertGreater(bl / len(words), 0.02, "padding has too few BL instructions")
        self.assertGreater(len(set(words)), 10000, "padding is not varied code")

    # --pad-file: the file's bytes follow the code unchanged, whole or cut at --size.
    def test_padding_from_file(self):
        pad = os.path.join(self.scratch, "pad.bin")
        content = bytes(range(256)) * 256 + b"xyz"
        with open(pad, "wb") as f:
            f.write(content)
        out = os.path.join(self.scratch, "k.bin")
        for size in (None, "32K"):
            with self.subTest(size=size):
                args = ["--pad-file", pad] + ([] if size is None else ["--size", size])
                subprocess.run([TOOL, systest.paths.test_kernel_elf(), out] + args, check=True)
                data = read(out)
                code = struct.unpack_from("<I", data, 0x14)[0]
                self.assertEqual(struct.unpack_from("<I", data, 8)[0], len(data))
                self.assertEqual(struct.unpack_from("<I", data, 12)[0],
                                 zlib.crc32(data[:12] + bytes(4) + data[16:]))
                want = content + b"\0" if size is None else content[:32768 - code]
                self.assertEqual(data[code:], want)
        r = subprocess.run([TOOL, systest.paths.test_kernel_elf(), out, "--pad-file", pad,
                            "--size", "1M"], stderr=subprocess.PIPE, text=True)
        self.assertEqual(r.returncode, 1)
        self.assertIn("the padding needs", r.stderr)

    def test_errors(self):
        elf = systest.paths.test_kernel_elf()
        cases = [
            ("size not a multiple of 4", [elf, "k.bin", "--size", "1026"], "multiple of 4"),
            ("size below the code", [elf, "k.bin", "--size", "16"], "at least the code"),
            ("not the test kernel", [TOOL, "k.bin"], "objcopy"),
            ("unwritable output", [elf, "/nonexistent/k.bin"], "cannot write"),
        ]
        for name, args, message in cases:
            with self.subTest(name):
                r = subprocess.run([TOOL] + args, cwd=self.scratch, stderr=subprocess.PIPE, text=True)
                self.assertEqual(r.returncode, 1)
                self.assertIn(message, r.stderr)
                self.assertFalse(os.path.exists(os.path.join(self.scratch, "k.bin")))


if __name__ == "__main__":
    unittest.main()
