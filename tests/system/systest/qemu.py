"""Runs qemu-system-arm under `timeout` with semihosting and collects what the guest said.

Semihosting output (the test kernel's report, and anything else the guest writes with
SYS_WRITE0/SYS_WRITE) goes to its own file; the serial console to another. The exit status
is the guest's SYS_EXIT_EXTENDED code, or None when QEMU was stopped by the timeout.
"""
import os
import re
import shutil
import socket
import subprocess
import time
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
    stopped: bool = False  # the harness stopped QEMU after seeing stop_on
    samples: list = field(default_factory=list)  # {"R00": .., "R15": .., "PSR": ..} each

    @property
    def pcs(self):
        return [r["R15"] for r in self.samples]

    @property
    def cpsrs(self):
        return [r.get("PSR") for r in self.samples]

    @property
    def spinning(self):
        """Stopped after stop_on with the same registers (pc included) in every sample: a
        halt loop such as `b .`. (QEMU reports the pc of a tight loop at one instruction,
        so the other registers tell a loop that does work from a halt.)"""
        return (self.stopped and len(self.samples) >= 2 and
                all(r == self.samples[0] for r in self.samples))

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
        bios=None, extra=(), timeout=30, icount=False, keep=False, stop_on=None):
    """Boots a board.

    board   a Board (systest.boards) or its name
    kernel  file for -kernel (ignored when a loader is given)
    loader  a systest.Loader: the test loader goes in through -kernel instead (at its
            `at` when set)
    blobs   (path, address) pairs loaded raw into guest memory before the start
    dtb, append, initrd, bios   the usual QEMU options
    extra   more QEMU arguments
    timeout seconds before `timeout` stops QEMU (a guest fault hangs it)
    icount  run with -icount shift=0,sleep=off (deterministic virtual time)
    keep    leave the scratch directory (its path is in the command)
    stop_on text: once the guest has written it through semihosting, sample the program
            counter a few times through QEMU's monitor (Run.pcs, Run.spinning) and stop
            QEMU, instead of waiting for the timeout (for halt loops)
    """
    from systest.boards import board as board_named
    b = board if isinstance(board, Board) else board_named(board)
    scratch = work_dir()
    try:
        semihost_out = os.path.join(scratch, "semihosting.txt")
        console_out = os.path.join(scratch, "console.txt")
        monitor = os.path.join(scratch, "monitor.sock")
        cmd = command(b, timeout, semihost_out, "file:" + console_out,
                      monitor="unix:%s,server,nowait" % monitor if stop_on else "none")
        if icount:
            # sleep=off: virtual time moves only with instructions (and jumps over idle
            # waits), so counts are the same from run to run.
            cmd += ["-icount", "shift=0,sleep=off"]
        if loader is not None:
            cmd += ["-kernel", loader.write_kernel(os.path.join(scratch, "loader.bin"))]
        elif kernel is not None:
            cmd += ["-kernel", kernel]
        cmd += blob_args(blobs)
        if dtb is not None:
            cmd += ["-dtb", dtb]
        if append is not None:
            cmd += ["-append", append]
        if initrd is not None:
            cmd += ["-initrd", initrd]
        if bios is not None:
            cmd += ["-bios", bios]
        cmd += list(extra)
        out_path, err_path = os.path.join(scratch, "stdout"), os.path.join(scratch, "stderr")
        with open(out_path, "wb") as out, open(err_path, "wb") as err:
            p = subprocess.Popen(cmd, stdin=subprocess.DEVNULL, stdout=out, stderr=err,
                                 cwd=scratch)
            stopped, samples = False, []
            if stop_on:
                stopped = _wait_for(p, semihost_out, stop_on)
                if stopped:
                    samples = _sample_and_quit(monitor)
            returncode = p.wait()
        timed_out = not stopped and returncode in (TIMEOUT_STATUS, 128 + 9)
        return collect(cmd, None if timed_out or stopped else returncode, timed_out,
                       semihost_out, _read(console_out) + _read(out_path), _read(err_path),
                       stopped=stopped, samples=samples)
    finally:
        if not keep:
            shutil.rmtree(scratch, ignore_errors=True)


def command(b, timeout, semihost_out, serial, monitor="none"):
    """The start of a QEMU command line for board b under `timeout`: no display, network or
    audio, semihosting to the file semihost_out, the serial port on `serial` (a QEMU
    chardev spec such as "file:PATH" or "stdio")."""
    return ["timeout", "--kill-after=5", str(timeout), QEMU] + b.qemu_args() + [
        "-display", "none", "-nic", "none", "-monitor", monitor,
        "-audiodev", "none,id=a0",
        "-chardev", "file,id=semihost,path=" + semihost_out,
        "-semihosting-config", "enable=on,target=native,userspace=on,chardev=semihost",
        "-serial", serial]


def blob_args(blobs):
    """-device loader arguments that put each (path, address) raw into guest memory."""
    args = []
    for path, addr in blobs:
        args += ["-device", "loader,file=%s,addr=0x%x,force-raw=on" % (path, addr)]
    return args


def collect(cmd, status, timed_out, semihost_out, console, stderr, stopped=False, samples=()):
    """The Run of a finished QEMU: the semihosting file read and the report parsed."""
    semihosting = _read(semihost_out)
    lines = parse_report(semihosting)
    return Run(cmd=cmd, status=status, timed_out=timed_out, semihosting=semihosting,
               console=console, stderr=stderr, report=dict(lines), report_lines=lines,
               stopped=stopped, samples=list(samples))


def _wait_for(p, path, text):
    """Polls the semihosting output for text while QEMU runs; true once it is there."""
    while p.poll() is None:
        if text in _read(path):
            return True
        time.sleep(0.05)
    return False


def _sample_and_quit(monitor, samples=3, interval=0.1):
    """Core registers, a few times, then quit."""
    taken = []
    try:
        with socket.socket(socket.AF_UNIX) as s:
            s.settimeout(10)
            s.connect(monitor)
            _until_prompt(s)
            for i in range(samples):
                if i:
                    time.sleep(interval)
                s.sendall(b"info registers\n")
                regs = dict((k, int(v, 16)) for k, v in re.findall(
                    r"\b(R\d\d|PSR)=([0-9a-fA-F]{8})", _until_prompt(s)))
                if "R15" in regs:
                    taken.append(regs)
            s.sendall(b"quit\n")
            while s.recv(4096):  # until QEMU closes the monitor: it has seen the quit
                pass
    except OSError:
        pass  # QEMU went away meanwhile: the samples so far stand
    return taken


def _until_prompt(s):
    buf = b""
    while not buf.endswith(b"(qemu) "):
        chunk = s.recv(65536)
        if not chunk:
            break
        buf += chunk
    return buf.decode(errors="replace")


def _read(path):
    try:
        with open(path, "rb") as f:
            return f.read().decode(errors="replace")
    except FileNotFoundError:
        return ""
