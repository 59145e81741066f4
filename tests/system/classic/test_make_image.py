#!/usr/bin/python3
"""tools/make-image: bad input gets a clear error and leaves no output; code that would need
an absolute address, or initialised data past 0x200 bytes, does not link."""
import os
import shutil
import subprocess
import tempfile
import unittest

from boot_images import SOURCE, systest

MAKE_IMAGE = os.path.join(SOURCE, "tools", "make-image")
KERNEL = systest.test_kernel("small")
FLAGS = ["-marm", "-march=armv4t", "-mno-unaligned-access", "-ffreestanding", "-fPIE",
         "-fno-plt", "-Os", "-ffunction-sections", "-fdata-sections",
         "-include", os.path.join(SOURCE, "include", "visibility.h")]


def make_image(*args, build=None):
    cmd = [MAKE_IMAGE] + list(args) + ["--build", build or systest.build_dir()]
    p = subprocess.run(cmd, capture_output=True)
    return p.returncode, p.stderr.decode()


def build_with(work, source):
    """A build listing in WORK like the real one, with an object compiled from SOURCE
    linked first (its uefi_entry_point, if any, stands in for the stub's)."""
    src = os.path.join(work, "extra.cpp")
    obj = os.path.join(work, "extra.o")
    with open(src, "w") as f:
        f.write(source)
    subprocess.run(["arm-none-eabi-g++"] + FLAGS + ["-c", src, "-o", obj], check=True)
    build = os.path.join(work, "build")
    os.makedirs(os.path.join(build, "image"))
    with open(os.path.join(systest.build_dir(), "image", "image-link.txt")) as f:
        listing = f.read()
    with open(os.path.join(build, "image", "image-link.txt"), "w") as f:
        f.write("lib %s\n" % obj + listing)
    return build


class MakeImage(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="boot-make-image.")
        self.out = os.path.join(self.dir, "image")

    def tearDown(self):
        shutil.rmtree(self.dir)

    def assertNoOutput(self):
        self.assertEqual([f for f in os.listdir(self.dir) if f.startswith(("image", ".make"))], [])

    def file(self, name, size=0):
        path = os.path.join(self.dir, name)
        with open(path, "wb") as f:
            f.truncate(size)  # sparse
        return path

    def test_bad_input(self):
        cases = [
            ("missing kernel", [os.path.join(self.dir, "none"), self.out], "does not exist"),
            ("kernel is a directory", [self.dir, self.out], "is not a file"),
            ("empty kernel", [self.file("empty"), self.out], "is empty"),
            ("kernel too large", [self.file("huge", 1 << 32), self.out],
             "too large for the 32-bit size word"),
            ("no output directory", [KERNEL, os.path.join(self.dir, "no", "image")],
             "does not exist"),
            ("output is a directory", [KERNEL, self.dir], "is a directory"),
            ("output on a read-only file system", [KERNEL, "/proc/vorel-image"], "/proc"),
            ("zero-init size not a number", [KERNEL, self.out, "--zero-init-size", "lots"],
             "not a number"),
            ("zero-init size past 32 bits", [KERNEL, self.out, "--zero-init-size", "0x100000000"],
             "does not fit in 32 bits"),
        ]
        for name, args, message in cases:
            with self.subTest(name):
                rc, err = make_image(*args)
                self.assertNotEqual(rc, 0)
                self.assertIn("make-image: ", err)
                self.assertIn(message, err)
                self.assertNotIn("Traceback", err)
                self.assertNoOutput()
                self.assertFalse(os.path.exists("/proc/vorel-image"))

    def test_missing_build_tree(self):
        rc, err = make_image(KERNEL, self.out, build=os.path.join(self.dir, "build"))
        self.assertEqual(rc, 1)
        self.assertIn("build the target tree first", err)
        self.assertNoOutput()

    def test_link_refuses(self):
        cases = [
            ("absolute address in data",
             'static int x; int *p = &x;\n'
             'extern "C" unsigned uefi_entry_point(void *, void *) { return *p; }\n',
             "relocations outside its GOT"),
            ("initialised data past 0x200 bytes",
             'char big[0x200] = {1};\n'
             'extern "C" unsigned uefi_entry_point(void *, void *) { return big[3]; }\n',
             "outgrows its 0x200 bytes"),
        ]
        for name, source, message in cases:
            with self.subTest(name):
                build = build_with(self.dir, source)
                rc, err = make_image(KERNEL, self.out, build=build)
                shutil.rmtree(build)
                self.assertEqual(rc, 1, err)
                self.assertIn(message, err)
                self.assertNoOutput()

    def test_zero_init_size_warning(self):
        # Without the option the image still builds (size 0), with a warning saying so.
        rc, err = make_image(KERNEL, self.out)
        self.assertEqual(rc, 0, err)
        self.assertIn("make-image: warning: no --zero-init-size given", err)
        rc, err = make_image(KERNEL, self.out, "--zero-init-size", "0x4000")
        self.assertEqual((rc, err), (0, ""))

    def test_stand_in_entry_links(self):
        # The same stand-in without the fault links, so the refusals above are the fault's.
        build = build_with(self.dir,
                           'extern "C" unsigned uefi_entry_point(void *, void *) { return 0; }\n')
        rc, err = make_image(KERNEL, self.out, build=build)
        self.assertEqual(rc, 0, err)
        self.assertTrue(os.path.isfile(self.out) and os.path.isfile(self.out + ".elf"))


if __name__ == "__main__":
    unittest.main()
