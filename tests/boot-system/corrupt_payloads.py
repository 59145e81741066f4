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


def compress(kernel, check):
    with open(kernel, "rb") as f:
        return subprocess.run(XZ + ["--check=" + check], stdin=f, capture_output=True,
                              check=True).stdout


def main():
    kernel, outdir = sys.argv[1], sys.argv[2]
    good = compress(kernel, "crc32")
    block = 12 + 12  # stream header, then the block header's first bytes
    middle = block + (len(good) - block - 12) // 2
    flipped = bytearray(good)
    flipped[middle] ^= 0x01
    cases = {
        "magic": b"\xfe" + good[1:],
        "crc64": compress(kernel, "crc64"),
        "flip": bytes(flipped),
        "truncated": good[: len(good) // 2],
    }
    os.makedirs(outdir, exist_ok=True)
    for name, data in cases.items():
        with open(os.path.join(outdir, name + ".xz"), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
