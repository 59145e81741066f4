#!/usr/bin/python3
"""Builds the image from the bundled test kernel with tools/make-image and boots it twice on
QEMU virt: by the classic loader (QEMU's -kernel jumps to its first byte) and by UEFI
firmware (AAVMF32 starts it as an EFI application). Shows what the UEFI stub printed and
what the kernel found.

    tools/demo_boot.py [--build build/target] [--append TEXT]
"""
import argparse
import os
import subprocess
import sys

TOP = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(TOP, "tests", "system"))
import systest  # noqa: E402

FIRMWARE = "/usr/share/AAVMF/AAVMF32_CODE.fd"
# What the kernel found, in the order shown.
KERNEL_KEYS = ["load", "r0", "r1", "r2", "mode", "mmu", "dcache", "params", "fdt_version",
               "fdt_rsvmap_entries", "chosen.bootargs", "efi_systab", "efi_mmap",
               "efi_mmap_type.kernel", "image_size", "checksum"]


def show_kernel(r):
    print("  the kernel found:")
    for key in KERNEL_KEYS:
        if key in r.report:
            print("    %-22s %s" % (key, r.report[key]))


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--build", default=os.path.join(TOP, "build", "target"))
    p.add_argument("--append", default="console=ttyAMA0 root=/dev/vda efi=debug")
    args = p.parse_args()
    os.environ["VOREL_TARGET_BUILD"] = os.path.abspath(args.build)

    kernel = systest.test_kernel("small")
    out_dir = os.path.join(args.build, "demo")
    os.makedirs(out_dir, exist_ok=True)
    img = os.path.join(out_dir, "vorel.img")
    cmd = [os.path.join(TOP, "tools", "make-image"), kernel, img, "--zero-init-size", "16384"]
    print("$ " + " ".join(os.path.relpath(c, TOP) if c.startswith(TOP) else c for c in cmd))
    subprocess.run(cmd, check=True)
    print("  %s: %d bytes (kernel %d bytes)\n" % (os.path.relpath(img, TOP), os.path.getsize(img),
                                                os.path.getsize(kernel)))

    ok = True
    board = " ".join(systest.board("virt-a15").qemu_args())
    print("== classic start: qemu-system-arm %s -kernel %s" % (board, os.path.relpath(img, TOP)))
    r = systest.run("virt-a15", kernel=img, timeout=60)
    show_kernel(r)
    ok &= r.kernel_ran and r.status == 0

    print("\n== UEFI start: qemu-system-arm %s -bios %s -kernel %s -append \"%s\""
          % (board, FIRMWARE, os.path.relpath(img, TOP), args.append))
    u = systest.run("virt-a15", kernel=img, bios=FIRMWARE, append=args.append, timeout=90)
    print("  the stub printed:")
    for line in u.console.replace("\r", "").splitlines():
        if "EFI stub: " in line:  # the firmware's screen codes may precede the first
            print("    " + line[line.index("EFI stub: "):])
    show_kernel(u)
    ok &= u.kernel_ran and u.status == 0

    if not ok:
        print("\ndemo: a boot failed\n" + (r.describe() if not r.kernel_ran else u.describe()))
        return 1
    print("\ndemo: both boots reached the kernel with its checksum %s and %s" %
          (r.report.get("checksum"), u.report.get("checksum")))
    return 0


if __name__ == "__main__":
    sys.exit(main())
