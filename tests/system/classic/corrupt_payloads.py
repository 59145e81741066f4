#!/usr/bin/python3
"""Writes the damaged XZ streams that the corrupt-payload tests carry.

corrupt_payloads.py KERNEL OUTDIR

OUTDIR/<name>.xz for each name in CASES, each made from KERNEL compressed as the image
build does (or, for crc64, with a check the decoder does not support).
"""
import os
import subprocess
import sys

XZ = ["xz", "--arm", "--lzma2=preset=9,dict=32MiB", "-T1", "--stdout"]


def compress(kernel, check, xz=XZ):
    with open(kernel, "rb") as f:
        return subprocess.run(xz + ["--check=" + check], stdin=f, capture_output=True,
                              check=True).stdout


def block_check_offset(stream):
    """Offset of the (one) block's CRC-32, the four bytes before the index."""
    backward_size = int.from_bytes(stream[-8:-4], "little")
    return len(stream) - 12 - (backward_size + 1) * 4 - 4


def main():
    kernel, outdir = sys.argv[1], sys.argv[2]
    good = compress(kernel, "crc32")
    block = 12 + 12  # stream header, then the block header's first bytes
    middle = block + (len(good) - block - 12) // 2
    flipped = bytearray(good)
    flipped[middle] ^= 0x01
    bad_check = bytearray(good)
    bad_check[block_check_offset(good)] ^= 0x01
    cases = {
        "magic": b"\xfe" + good[1:],
        "crc64": compress(kernel, "crc64"),
        "filter": compress(kernel, "crc32", [a.replace("--arm", "--x86") for a in XZ]),
        "check": bytes(bad_check),
        "flip": bytes(flipped),
        "truncated": good[: len(good) // 2],
    }
    os.makedirs(outdir, exist_ok=True)
    for name, data in cases.items():
        with open(os.path.join(outdir, name + ".xz"), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
