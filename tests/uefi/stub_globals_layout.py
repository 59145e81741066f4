#!/usr/bin/python3
"""Where the globals of every UEFI stub library lie in the linked image: in its initialised
data, behind the GOT, with their start values in the file. The zero-initialised data behind it belongs to the
boot path, which clears it again at the re-entry."""
import os
import subprocess
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "system"))
import systest  # noqa: E402

# The stub libraries whose globals this checks, relative to the target build.
LIBRARIES = ["uefi/libimage_uefi.a", "uefi/memory/libimage_uefi_memory.a",
             "uefi/tree/libimage_uefi_tree.a", "uefi/tables/libimage_uefi_cpu_state.a",
             "uefi/tables/libimage_uefi_optional_tables.a", "uefi/display/libimage_uefi_display.a",
             "uefi/cmdline/libimage_uefi_cmdline.a", "uefi/console/libimage_uefi_console.a",
             "uefi/loaders/libimage_uefi_loaders.a"]
DATA_KINDS = "bBdDC"


def nm(path):
    out = subprocess.run(["arm-none-eabi-nm", "--defined-only", path], capture_output=True,
                         check=True).stdout.decode()
    for line in out.splitlines():
        f = line.split()
        if len(f) == 3:
            yield f[2], f[1], int(f[0], 16)


class StubGlobals(unittest.TestCase):
    def test_in_initialised_data(self):
        build = systest.build_dir()
        elf = os.path.join(build, "images", "boot-small.elf")
        if not os.path.exists(elf):
            raise FileNotFoundError("%s is missing: run tools/build target" % elf)
        image = {name: addr for name, _, addr in nm(elf)}
        start, end = image["_data_start"], image["_data_used_end"]
        names = set()
        for lib in LIBRARIES:
            names |= {name for name, kind, _ in nm(os.path.join(build, lib)) if kind in DATA_KINDS}
        self.assertIn("system_table_ptr", names)
        for name in sorted(names):
            self.assertIn(name, image, "%s is not in the image" % name)
            self.assertTrue(start <= image[name] < end,
                            "%s at 0x%x lies outside the initialised data [0x%x, 0x%x)"
                            % (name, image[name], start, end))


if __name__ == "__main__":
    unittest.main()
