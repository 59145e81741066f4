"""Runs qemu-system-arm under `timeout` with semihosting and collects what the guest said.

Semihosting output (the test kernel's report, and anything else the guest writes with
SYS_WRITE0/SYS_WRITE) goes to its own file; the serial console to another. The exit status
is the guest's SYS_EXIT_EXTENDED code, or None when QEMU was stopped by the timeout.
"""
import os
import shutil
import subprocess
from dataclasses import dataclass, field

from systest.boards import Board
from systest.paths import work_dir

QEMU = "qemu-system-arm"
AAVMF32_CODE = "/usr/share/AAVMF/AAVMF32_CODE.fd"  # Debian's 32-bit ARM UEFI firmware


def fat_drive(directory):
    """QEMU arguments for a FAT volume made from a host directory (the firmware's shell runs
    its startup.nsh; EFI/BOOT/BOOTARM.EFI boots without the shell)."""
    return ["-drive", "file=fat:rw:%s,format=raw,if=virtio" % directory]
TIMEOUT_STATUS = 124  # what `timeout` returns when it stopped QEMU


@dataclass
class Run:
    cmd: list
    status: object  # guest exit status (int), or None on timeout
    timed_out: bool
    semihosting: str  # all semihosting output
    console: str  # serial console output
    stderr: str  # QEMU's own messages
    report: dict = field(default_factory=dict)  # the kernel's key=value lines (last wins)
    report_lines: list = field(default_factory=list)  # the same as (key, value), in order

    @property
    def kernel_ran(self):
        return self.report.get("tk") == "end"

    def describe(self):
        """Text for assertion messages."""
        return ("command: %s\nstatus: %s%s\n--- semihosting ---\n%s\n--- console ---\n%s\n"
                "--- qemu stderr ---\n%s" % (" ".join(self.cmd), self.status,
                                             " (timed out)" if self.timed_out else "",
                                             self.semihosting[-6000:], self.console[-4000:],
                                             self.stderr[-2000:]))

    def instructions_at_entry(self):
        """Under icount=True (one instruction per virtual nanosecond): the instructions
        executed from reset to the kernel's entry, from its counter (16 per tick at QEMU's
        62.5 MHz)."""
        return self.int("cntvct") * 1000000000 // self.int("cntfrq")

    def int(self, key):
        """A reported number (0x... or decimal)."""
        return int(self.report[key], 0)


def parse_report(text):
    """The key=value lines between the kernel's "tk=begin" and "tk=end" (the last run)."""
    lines = []
    for line in text.splitlines():
        if line == "tk=begin":
            lines = []
        key, sep, value = line.partition("=")
        if sep and key and " " not in key:
            lines.append((key, value))
    return lines


def run(board, kernel=None, loader=None, blobs=(), dtb=None, append=None, initrd=None,
        bios=None, extra=(), timeout=30, icount=False, keep=False):
    """Boots a board.

    board   a Board (systest.boards) or its name
    kernel  file for -kernel (ignored when a loader is given)
    loader  a systest.Loader: the test loader goes in through -kernel instead
    blobs   (path, address) pairs loaded raw into guest memory before the start
    dtb, append, initrd, bios   the usual QEMU options
    extra   more QEMU arguments
    timeout seconds before `timeout` stops QEMU (a guest fault hangs it)
    icount  run with -icount shift=0,sleep=off (deterministic virtual time)
    keep    leave the scratch directory (its path is in the command)
    """
    from systest.boards import board as board_named
    b = board if isinstance(board, Board) else board_named(board)
    scratch = work_dir()
    try:
        semihost_out = os.path.join(scratch, "semihosting.txt")
        console_out = os.path.join(scratch, "console.txt")
        cmd = ["timeout", "--kill-after=5", str(timeout), QEMU] + b.qemu_args() + [
            "-display", "none", "-monitor", "none", "-nic", "none",
            "-audiodev", "none,id=a0",
            "-chardev", "file,id=semihost,path=" + semihost_out,
            "-semihosting-config", "enable=on,target=native,userspace=on,chardev=semihost",
            "-serial", "file:" + console_out]
        if icount:
            # sleep=off: virtual time moves only with instructions (and jumps over idle
            # waits), so counts are the same from run to run.
            cmd += ["-icount", "shift=0,sleep=off"]
        if loader is not None:
            cmd += ["-kernel", loader.write(os.path.join(scratch, "loader.bin"))]
        elif kernel is not None:
            cmd += ["-kernel", kernel]
        for path, addr in blobs:
            cmd += ["-device", "loader,file=%s,addr=0x%x,force-raw=on" % (path, addr)]
        if dtb is not None:
            cmd += ["-dtb", dtb]
        if append is not None:
            cmd += ["-append", append]
        if initrd is not None:
            cmd += ["-initrd", initrd]
        if bios is not None:
            cmd += ["-bios", bios]
        cmd += list(extra)
        p = subprocess.run(cmd, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                           stderr=subprocess.PIPE, cwd=scratch)
        semihosting = _read(semihost_out)
        console = _read(console_out) + p.stdout.decode(errors="replace")
        timed_out = p.returncode in (TIMEOUT_STATUS, 128 + 9)
        lines = parse_report(semihosting)
        return Run(cmd=cmd, status=None if timed_out else p.returncode, timed_out=timed_out,
                   semihosting=semihosting, console=console,
                   stderr=p.stderr.decode(errors="replace"), report=dict(lines),
                   report_lines=lines)
    finally:
        if not keep:
            shutil.rmtree(scratch, ignore_errors=True)


def _read(path):
    try:
        with open(path, "rb") as f:
            return f.read().decode(errors="replace")
    except FileNotFoundError:
        return ""
