#!/usr/bin/python3
"""Instructions from the image's first instruction to the kernel's first on virt, under
-icount shift=0 (one instruction per nanosecond of virtual time; the test kernel reads the
virtual counter first thing), for two kernels of the test kernel's code and padding:

  synthetic  the 36 MiB large test kernel: its padding is the toolchain's A32 libraries
             repeated with registers renamed
  real       the test kernel padded with 28 MiB of real A32 code and data from Debian armel
             libraries (bench/boot/a32_corpus.py; built on first use, or --real-code FILE)

A second build of each image writes every character of its messages with the counter
("Uncompressing Vorel..." before the decoder runs, " done..." after), which gives the
decoder's share. The payload sizes are those of the image's compressor with and without
its ARM branch converter.

    bench/boot/run_bench.py [--build build/target] [--real-code FILE] [--kernel synthetic|real]
"""
import argparse
import importlib.machinery
import importlib.util
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
TOP = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(TOP, "tests", "system"))
sys.path.insert(0, HERE)
import systest  # noqa: E402
import a32_corpus  # noqa: E402

FLAGS = ["-marm", "-march=armv7-a", "-mfloat-abi=soft", "-mno-unaligned-access",
         "-ffreestanding", "-fno-exceptions", "-fno-rtti", "-fPIE", "-Os",
         "-include", os.path.join(TOP, "include", "visibility.h")]
MAKE_IMAGE = os.path.join(TOP, "tools", "make-image")


def make_image_module():
    loader = importlib.machinery.SourceFileLoader("make_image", MAKE_IMAGE)
    spec = importlib.util.spec_from_loader("make_image", loader)
    module = importlib.util.module_from_spec(spec)
    loader.exec_module(module)
    return module


def instructions(ticks, freq):
    return ticks * 1_000_000_000 // freq


def compress(kernel, options, out):
    with open(kernel, "rb") as src, open(out, "wb") as dst:
        return subprocess.Popen(["xz"] + options + ["--stdout"], stdin=src, stdout=dst)


def image(build, kernel, stream, out, semihosting=None):
    """The image of kernel with the given payload stream; with semihosting, a library that
    takes the place of the character output."""
    args = [MAKE_IMAGE, kernel, out, "--zero-init-size", "16384", "--xz-stream", stream]
    if semihosting:
        fake = os.path.join(os.path.dirname(out), "build")
        os.makedirs(os.path.join(fake, "image"), exist_ok=True)
        with open(os.path.join(build, "image", "image-link.txt")) as f:
            lines = [l for l in f if not l.startswith("semihosting ")]
        with open(os.path.join(fake, "image", "image-link.txt"), "w") as f:
            f.writelines(lines + ["semihosting %s\n" % semihosting])
        args += ["--build", fake, "--semihosting-output"]
    else:
        args += ["--build", build]
    subprocess.run(args, check=True)
    return out


def timestamp_library(work):
    obj = os.path.join(work, "emit.o")
    lib = os.path.join(work, "libemit.a")
    subprocess.run(["arm-none-eabi-g++"] + FLAGS + ["-c", os.path.join(HERE, "emit_char_timestamps.cpp"),
                    "-o", obj], check=True)
    subprocess.run(["arm-none-eabi-ar", "rcs", lib, obj], check=True)
    return lib


def boot(img):
    r = systest.run(systest.board("virt-a15"), kernel=img, icount=True, timeout=600)
    if not r.kernel_ran:
        sys.exit("benchmark boot failed:\n" + r.describe())
    return r


def measure(name, build, kernel, xz_options, work):
    os.makedirs(work)
    with_bcj, without = os.path.join(work, "arm.xz"), os.path.join(work, "plain.xz")
    jobs = [compress(kernel, xz_options, with_bcj),
            compress(kernel, [o for o in xz_options if o != "--arm"], without)]
    if any(j.wait() != 0 for j in jobs):
        sys.exit("xz failed on %s" % kernel)
    r = boot(image(build, kernel, with_bcj, os.path.join(work, "shipped.img")))
    freq = r.int("cntfrq")
    total = instructions(r.int("cntvct"), freq)
    t = boot(image(build, kernel, with_bcj, os.path.join(work, "timestamps.img"),
                   timestamp_library(work)))
    marks = []
    for line in t.semihosting.splitlines():
        if line.startswith("@") and len(line) == 12:
            marks.append((chr(int(line[1:3], 16)), int(line[4:], 16)))
    text = "".join(c for c, _ in marks)
    before = "Uncompressing Vorel..."
    if not text.startswith(before + " done"):
        sys.exit("unexpected message text: %r" % text)
    decoder = instructions(marks[len(before)][1] - marks[len(before) - 1][1], freq)
    t_total = instructions(t.int("cntvct"), freq)
    size = os.path.getsize(kernel)
    arm, plain = os.path.getsize(with_bcj), os.path.getsize(without)
    print("%s kernel: %d bytes; payload %d bytes with the ARM branch converter, %d without "
          "it (%+.1f%%)" % (name, size, arm, plain, 100.0 * (plain - arm) / arm))
    print("  image start to kernel entry: %d instructions (%.1f per kernel byte)" %
          (total, total / size))
    print("  decoder: %d instructions, %.1f%% of %d in the timestamp build" %
          (decoder, 100.0 * decoder / t_total, t_total))
    print("  before the decoder (entry, memory start, caches, self-copy, GOT, clear): %d" %
          instructions(marks[0][1], freq))
    print("  after the decoder (flush, caches off, hand-over): %d" %
          (t_total - instructions(marks[-1][1], freq)))
    print("  resolution: %d instructions per counter tick" % (1_000_000_000 // freq))


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--build", default=os.path.join(TOP, "build", "target"))
    p.add_argument("--real-code", default=a32_corpus.DEFAULT,
                   help="A32 code for the real kernel's padding (built when missing)")
    p.add_argument("--kernel", choices=["synthetic", "real"], action="append",
                   help="only this kernel (default: both)")
    args = p.parse_args()
    args.build = os.path.abspath(args.build)  # QEMU runs in a scratch directory
    os.environ["VOREL_TARGET_BUILD"] = args.build
    kernels = args.kernel or ["synthetic", "real"]
    xz_options = make_image_module().XZ_OPTIONS

    work = tempfile.mkdtemp(prefix="boot-bench-")
    try:
        for name in kernels:
            if name == "synthetic":
                kernel = systest.test_kernel("large")
            else:
                if not os.path.isfile(args.real_code):
                    a32_corpus.build(args.real_code)
                kernel = os.path.join(work, "real-kernel.bin")
                subprocess.run(["/usr/bin/python3", os.path.join(TOP, "tests", "kernel", "make_test_kernel.py"),
                                systest.paths.test_kernel_elf(), kernel, "--pad-file", args.real_code],
                               check=True)
            measure(name, args.build, kernel, xz_options, os.path.join(work, name))
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
