"""The images that the boot-path system tests boot (built by tests/system/classic's
CMakeLists.txt with tools/make-image), the harness of tests/system, and boots watched
through QEMU's gdbstub (the client of tests/entry/cache)."""
import os
import shutil
import subprocess
import sys
import threading

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import systest  # noqa: E402

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "entry", "cache"))
import gdbstub  # noqa: E402

SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))))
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


def run_watched(board, breakpoints, on_stop, timeout=60, **run_args):
    """systest.run under QEMU's gdbstub: on_stop(stub, pc, registers) at each of the
    breakpoints (addresses) until QEMU exits. Returns the Run."""
    sock_dir = systest.work_dir("boot-gdb-")
    sock = os.path.join(sock_dir, "gdb.sock")
    extra = list(run_args.pop("extra", [])) + gdbstub.gdb_args(sock)
    result = {}

    def qemu():
        result["run"] = systest.run(board, extra=extra, timeout=timeout, **run_args)

    t = threading.Thread(target=qemu)
    t.start()
    try:
        stub = gdbstub.Stub(sock, timeout)
        stub.run(breakpoints, lambda pc, regs: on_stop(stub, pc, regs))
    finally:
        t.join()
        shutil.rmtree(sock_dir, ignore_errors=True)
    return result["run"]
