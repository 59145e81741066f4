"""What the U-Boot system tests share: the images (built by tests/system/classic), the
harness of tests/system, and running a table's boots side by side."""
import concurrent.futures
import os
import sys
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import systest  # noqa: E402

IMAGE_ADDR = 0x40400000  # U-Boot's kernel_addr_r
KERNEL_OFFSET = 0x8000
WORKERS = 4  # boots at a time


def image(name):
    path = os.path.join(systest.build_dir(), "images", name)
    if not os.path.exists(path):
        raise FileNotFoundError("%s is missing: run tools/build target" % path)
    return path


def run_all(cases, boot):
    """boot(case) for every case, WORKERS at a time; {case name: result or exception}."""
    with concurrent.futures.ThreadPoolExecutor(WORKERS) as pool:
        futures = {c.name: pool.submit(boot, c) for c in cases}
    out = {}
    for name, f in futures.items():
        try:
            out[name] = f.result()
        except Exception as e:  # shown by the case's own subtest
            out[name] = e
    return out


def long_bootargs(words):
    """A command line of `words` distinct parameters (longer than one report line)."""
    return " ".join("tk.arg%03d=%x" % (i, i * 2654435761 & 0xFFFFFF) for i in range(words))


def pattern(size, seed):
    """size bytes that differ from every other test's initrd."""
    return bytes((i * 37 + seed + (i >> 9)) & 0xFF for i in range(size))


def crc32(data):
    return zlib.crc32(data)
