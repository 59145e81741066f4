"""The images that the boot-path system tests boot (built by tests/boot-system's
CMakeLists.txt with tools/make-image), and the harness of tests/system."""
import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "system"))
import systest  # noqa: E402

SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
KERNEL_OFFSET = 0x8000


def image(name):
    path = os.path.join(systest.build_dir(), "images", name)
    if not os.path.exists(path):
        raise FileNotFoundError("%s is missing: run tools/build target" % path)
    return path


def symbols(elf):
    out = subprocess.run(["arm-none-eabi-nm", elf], capture_output=True, check=True).stdout
    table = {}
    for line in out.decode().splitlines():
        f = line.split()
        if len(f) == 3:
            table[f[2]] = int(f[0], 16)
    return table
