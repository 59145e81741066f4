#!/usr/bin/python3
"""Instructions from the image's first instruction to the kernel's first, for the large
test kernel (36 MiB) on virt, under -icount shift=0 (one instruction per nanosecond of
virtual time; the test kernel reads the virtual counter first thing).

A second build of the same image writes every character of its messages with the counter
("Uncompressing Vorel..." before the decoder runs, " done..." after), which gives the
decoder's share.

    bench/boot/run_bench.py [--build build/target]
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
TOP = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(TOP, "tests", "system"))
import systest  # noqa: E402

FLAGS = ["-marm", "-march=armv7-a", "-mfloat-abi=soft", "-mno-unaligned-access",
         "-ffreestanding", "-fno-exceptions", "-fno-rtti", "-fPIE", "-Os",
         "-include", os.path.join(TOP, "include", "visibility.h")]


def instructions(ticks, freq):
    return ticks * 1_000_000_000 // freq


def timestamp_image(build, kernel, work):
    """The large image with emit_char_timestamps.cpp as its character output."""
    obj = os.path.join(work, "emit.o")
    lib = os.path.join(work, "libemit.a")
    subprocess.run(["arm-none-eabi-g++"] + FLAGS + ["-c", os.path.join(HERE, "emit_char_timestamps.cpp"),
                    "-o", obj], check=True)
    subprocess.run(["arm-none-eabi-ar", "rcs", lib, obj], check=True)
    fake = os.path.join(work, "build")
    os.makedirs(os.path.join(fake, "image"))
    with open(os.path.join(build, "image", "image-link.txt")) as f:
        lines = [l for l in f if not l.startswith("semihosting ")]
    with open(os.path.join(fake, "image", "image-link.txt"), "w") as f:
        f.writelines(lines + ["semihosting %s\n" % lib])
    img = os.path.join(work, "timestamps.img")
    subprocess.run([os.path.join(TOP, "tools", "make-image"), kernel, img, "--zero-init-size",
                    "16384", "--build", fake, "--semihosting-output"], check=True)
    return img


def boot(img):
    r = systest.run(systest.board("virt-a15"), kernel=img, icount=True, timeout=600)
    if not r.kernel_ran:
        sys.exit("benchmark boot failed:\n" + r.describe())
    return r


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--build", default=os.path.join(TOP, "build", "target"))
    args = p.parse_args()
    args.build = os.path.abspath(args.build)  # QEMU runs in a scratch directory
    os.environ["VOREL_TARGET_BUILD"] = args.build
    kernel = systest.test_kernel("large")
    shipped = os.path.join(args.build, "images", "boot-large")

    r = boot(shipped)
    freq = r.int("cntfrq")
    total = instructions(r.int("cntvct"), freq)

    work = tempfile.mkdtemp(prefix="boot-bench-")
    try:
        t = boot(timestamp_image(args.build, kernel, work))
    finally:
        shutil.rmtree(work, ignore_errors=True)
    marks = []
    for line in t.semihosting.splitlines():
        if line.startswith("@") and len(line) == 12:
            marks.append((chr(int(line[1:3], 16)), int(line[4:], 16)))
    text = "".join(c for c, _ in marks)
    before = "Uncompressing Vorel..."
    if not text.startswith(before + " done"):
        sys.exit("unexpected message text: %r" % text)
    start = marks[len(before) - 1][1]
    end = marks[len(before)][1]
    t_total = instructions(t.int("cntvct"), freq)
    decoder = instructions(end - start, freq)
    print("kernel: %d bytes (large test kernel), image: %d bytes" %
          (os.path.getsize(kernel), os.path.getsize(shipped)))
    print("image start to kernel entry: %d instructions (shipped image)" % total)
    print("decoder (xz_decompress_image): %d instructions, %.1f%% of %d in the timestamp build"
          % (decoder, 100.0 * decoder / t_total, t_total))
    print("before the decoder (entry, memory start, caches, self-copy, GOT, clear): %d" %
          instructions(marks[0][1], freq))
    print("after the decoder (flush, caches off, hand-over): %d" %
          (t_total - instructions(marks[-1][1], freq)))
    print("resolution: %d instructions per counter tick" % (1_000_000_000 // freq))


if __name__ == "__main__":
    main()
