"""Where the build put the test kernel and the test loader, and scratch space."""
import os
import subprocess
import tempfile

_ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))))


def build_dir():
    """The target build tree (CTest sets VOREL_TARGET_BUILD)."""
    return os.path.abspath(os.environ.get("VOREL_TARGET_BUILD", os.path.join(_ROOT, "build", "target")))


def _built(*parts):
    path = os.path.join(build_dir(), *parts)
    if not os.path.exists(path):
        raise FileNotFoundError("%s is missing: run tools/build target" % path)
    return path


def test_kernel(size="small"):
    """The prebuilt test kernel: "small" (its code only) or "large" (36 MiB)."""
    return _built("tests", "kernel", "test-kernel-%s.bin" % size)


def test_kernel_elf():
    return _built("tests", "kernel", "test-kernel.elf")


def test_loader_bin():
    return _built("tests", "system", "test-loader.bin")


def make_test_kernel(path, size):
    """Writes a test kernel of `size` bytes (a multiple of 4, or "40M") to path."""
    tool = os.path.join(_ROOT, "tests", "kernel", "make_test_kernel.py")
    subprocess.run(["/usr/bin/python3", tool, test_kernel_elf(), path, "--size", str(size)],
                   check=True)
    return path


def work_dir(prefix="systest-"):
    """A fresh scratch directory (removed by the caller, or left for inspection; tests take ScratchTest)."""
    return tempfile.mkdtemp(prefix=prefix)
