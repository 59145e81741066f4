#!/usr/bin/python3
"""The clear of the zero-initialised data when its size is not a multiple of 16 bytes (the
clear's 16-byte passes then end in single words): every byte of it becomes 0 and the
stack's lowest word, directly behind it, is not written. RAM behind the file starts full
of ones; QEMU's gdbstub reads it when run_payload_decompression is entered."""
import os
import subprocess
import unittest

from boot_images import run_watched, symbols, systest
from test_make_image import MAKE_IMAGE, build_with

BOARD = systest.board("virt-a15")
LOAD = BOARD.ram_base + 0x1000000
# Stands in for the UEFI stub (so its globals drop out) and adds 8 bytes of its own.
EXTRA = ('char clear_test_pad[8];\n'
         'extern "C" unsigned uefi_entry_point(void *, void *) { return clear_test_pad[1]; }\n')


class ZeroInitClear(systest.ScratchTest):
    SCRATCH_PREFIX = "boot-clear-"

    def odd_image(self):
        build = build_with(self.scratch, EXTRA)
        img = os.path.join(self.scratch, "image")
        subprocess.run([MAKE_IMAGE, systest.test_kernel("small"), img, "--zero-init-size",
                        "0x4000", "--build", build], check=True)
        return img

    def test_tail_words(self):
        img = self.odd_image()
        sym = symbols(img + ".elf")
        start, end = sym["_bss_start"], sym["_bss_end"]
        self.assertNotEqual((end - start) % 16, 0, "the case needs a size that is not")
        fill = os.path.join(self.scratch, "fill.bin")
        with open(fill, "wb") as f:
            f.write(b"\xff" * (sym["_arena_end"] - sym["header_end"]))
        seen = {}

        def on_stop(stub, pc, regs):
            seen["memory"] = stub.memory(LOAD + start, end - start + 4)
            stub.remove_breakpoint(pc)

        loader = systest.Loader(entry=LOAD, r1=BOARD.r1, r2=BOARD.r2)
        r = run_watched(BOARD, [LOAD + sym["run_payload_decompression"]], on_stop, timeout=30,
                        blobs=[(img, LOAD), (fill, LOAD + sym["header_end"])], loader=loader)
        self.assertTrue(r.kernel_ran, r.describe())
        self.assertEqual(r.status, 0, r.describe())
        data = seen.get("memory")
        self.assertIsNotNone(data, "run_payload_decompression not reached")
        self.assertEqual(data[:-4], bytes(end - start))
        self.assertEqual(data[-4:], b"\xff" * 4, "the stack's lowest word was written")


if __name__ == "__main__":
    unittest.main()
