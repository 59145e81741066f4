#!/usr/bin/python3
"""Virtual time from the firmware's call of the UEFI stub to the kernel's first instruction,
under -icount shift=0 (one instruction per nanosecond), split into the stub (entry to the
call of the boot path's re-entry), the decompression, and the rest (re-entry up to the
decoder, and after it up to the kernel).

A benchmark build of the image marks the stub's entry and its re-entry call, and every
character of the boot path's messages ("Uncompressing Vorel..." before the decoder runs,
" done, booting the kernel." after it), with the virtual counter on the semihosting
console; the test kernel reads the counter first thing.

    bench/uefi/run_bench.py [--build build/target] [--kernel small|large] [--append TEXT]
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
TOP = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(TOP, "tests", "system"))
import systest  # noqa: E402

FIRMWARE = "/usr/share/AAVMF/AAVMF32_CODE.fd"
FLAGS = ["-marm", "-march=armv7-a", "-mfloat-abi=soft", "-mno-unaligned-access",
         "-ffreestanding", "-fno-exceptions", "-fno-rtti", "-fPIE", "-Os",
         "-include", os.path.join(TOP, "include", "visibility.h")]
RENAMES = {"uefi_entry_point": "stub_entry_measured",
           "enter_boot_path_from_uefi": "stub_reentry_measured"}


def static_lib(work, name, source):
    obj = os.path.join(work, name + ".o")
    lib = os.path.join(work, "lib%s.a" % name)
    subprocess.run(["arm-none-eabi-g++"] + FLAGS + ["-c", source, "-o", obj], check=True)
    subprocess.run(["arm-none-eabi-ar", "rcs", lib, obj], check=True)
    return lib


def defines(lib, symbol):
    out = subprocess.run(["arm-none-eabi-nm", "--defined-only", lib], check=True,
                         capture_output=True, text=True).stdout
    return any(line.split()[-1] == symbol for line in out.splitlines() if line.strip())


def measured_image(build, kernel, zero_init, work):
    """The image with the stub's entry and re-entry call wrapped, and timestamped output."""
    fake = os.path.join(work, "build")
    os.makedirs(os.path.join(fake, "image"))
    lines = []
    with open(os.path.join(build, "image", "image-link.txt")) as f:
        for line in f:
            kind, _, path = line.strip().partition(" ")
            if kind == "semihosting":
                continue
            if kind == "lib" and defines(path, "uefi_entry_point"):
                copy = os.path.join(work, os.path.basename(path))
                args = ["arm-none-eabi-objcopy"]
                for old, new in RENAMES.items():
                    args += ["--redefine-sym", "%s=%s" % (old, new)]
                subprocess.run(args + [path, copy], check=True)
                line = "lib %s\n" % copy
            lines.append(line if line.endswith("\n") else line + "\n")
    lines.insert(1, "lib %s\n" % static_lib(work, "stub_timestamps",
                                            os.path.join(HERE, "stub_timestamps.cpp")))
    emit = static_lib(work, "emit_timestamps",
                      os.path.join(TOP, "bench", "boot", "emit_char_timestamps.cpp"))
    with open(os.path.join(fake, "image", "image-link.txt"), "w") as f:
        f.writelines(lines + ["semihosting %s\n" % emit])
    img = os.path.join(work, "measured.img")
    subprocess.run([os.path.join(TOP, "tools", "make-image"), kernel, img, "--zero-init-size",
                    str(zero_init), "--build", fake, "--semihosting-output"], check=True)
    return img


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--build", default=os.path.join(TOP, "build", "target"))
    p.add_argument("--kernel", default="large", choices=["small", "large"])
    p.add_argument("--append", default="console=ttyAMA0")
    args = p.parse_args()
    os.environ["VOREL_TARGET_BUILD"] = os.path.abspath(args.build)
    kernel = systest.test_kernel(args.kernel)

    work = tempfile.mkdtemp(prefix="uefi-bench-")
    try:
        img = measured_image(args.build, kernel, 16384, work)
        r = systest.run(systest.board("virt-a15"), kernel=img, bios=FIRMWARE, append=args.append,
                        icount=True, timeout=900)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    if not r.kernel_ran:
        sys.exit("benchmark boot failed:\n" + r.describe())

    freq = r.int("cntfrq")
    ns = lambda ticks: ticks * 1_000_000_000 // freq  # noqa: E731
    stamps, chars = {}, []
    for line in r.semihosting.splitlines():
        line = line.rstrip("\r")
        m = re.match(r"^@([SR]) ([0-9a-f]{16})$", line)
        if m:
            stamps[m.group(1)] = int(m.group(2), 16)
            continue
        # The boot path's characters: "@<code in hex> <count>" (or "@<char> <count>").
        m = re.match(r"^@([0-9a-f]{2}|.) ([0-9a-f]{8})$", line)
        if m:
            c = m.group(1)
            chars.append((chr(int(c, 16)) if len(c) == 2 else c, int(m.group(2), 16)))
    text = "".join(c for c, _ in chars)
    start = text.find("Uncompressing Vorel...")
    done = text.find(" done")
    if "S" not in stamps or "R" not in stamps or start < 0 or done < 0:
        sys.exit("marks missing:\n" + r.describe())
    # The character marks carry the counter's low 32 bits; extend them from the re-entry's.
    high = stamps["R"] & ~0xFFFFFFFF
    def full(low):
        v = high | low
        return v + (1 << 32) if v < stamps["R"] else v
    decode_start = full(chars[start + len("Uncompressing Vorel...") - 1][1])
    decode_end = full(chars[done][1])
    entry = r.int("cntvct")
    total = entry - stamps["S"]
    parts = [("stub (entry to re-entry call)", stamps["R"] - stamps["S"]),
             ("decompression", decode_end - decode_start),
             ("rest (re-entry to decoder, decoder to kernel)",
              (decode_start - stamps["R"]) + (entry - decode_end))]
    print("kernel: test-kernel-%s (%d bytes), append %r, -icount shift=0" %
          (args.kernel, r.int("image_size"), args.append))
    print("firmware start to stub entry: %12d ns" % ns(stamps["S"]))
    print("stub entry to kernel entry:   %12d ns (instructions)" % ns(total))
    for name, ticks in parts:
        print("  %-46s %12d ns  %5.1f%%" % (name, ns(ticks), 100.0 * ticks / total))


if __name__ == "__main__":
    main()
