"""U-Boot (Debian's qemu_arm build) as the loader: QEMU starts it as -bios, the test types
commands at its "=> " prompt over the serial port, and the last command starts the image.

    with UBoot("virt-a15-hyp", blobs=[(IMAGE, 0x40400000)]) as u:
        u.setenv("bootargs", "a long command line")
        r = u.boot("bootz 0x40400000 - ${fdtcontroladdr}")   # a systest Run

Every wait is bounded; a missing prompt raises UBootError with the serial log so far.
"""
import os
import select
import shutil
import signal
import subprocess
import time

from systest.boards import Board, board as board_named
from systest.paths import work_dir
from systest.qemu import TIMEOUT_STATUS, blob_args, collect, command

UBOOT = "/usr/lib/u-boot/qemu_arm/u-boot.bin"
PROMPT = b"=> "
# The longest piece of a value one typed command carries (U-Boot takes typed lines of
# about 500 characters and splits a command into at most a few dozen words).
_PIECE = 400


class UBootError(AssertionError):
    """U-Boot did not get where it should; the message carries the serial log."""


class UBoot:
    def __init__(self, board, blobs=(), extra=(), timeout=60, prompt_wait=20):
        """board: a Board or its name (virt-a15, virt-a15-hyp); blobs: (path, address)
        pairs put into memory before U-Boot starts (it moves itself to the top of RAM);
        timeout: seconds before `timeout` stops QEMU; prompt_wait: seconds for a prompt."""
        self.board = board if isinstance(board, Board) else board_named(board)
        self.blobs, self.extra = list(blobs), list(extra)
        self.timeout, self.prompt_wait = timeout, prompt_wait
        self.serial = b""
        self.proc = None

    def __enter__(self):
        self.scratch = work_dir("uboot-")
        self.semihost_out = os.path.join(self.scratch, "semihosting.txt")
        self.err_path = os.path.join(self.scratch, "stderr")
        self.cmd = command(self.board, self.timeout, self.semihost_out, "stdio") + [
            "-bios", UBOOT] + blob_args(self.blobs) + self.extra
        with open(self.err_path, "wb") as err:
            # Its own process group: stopping it reaches QEMU under `timeout` too.
            self.proc = subprocess.Popen(self.cmd, stdin=subprocess.PIPE,
                                         stdout=subprocess.PIPE, stderr=err,
                                         cwd=self.scratch, start_new_session=True)
        try:
            self._first_prompt()
        except BaseException:
            self.__exit__()
            raise
        return self

    def __exit__(self, *exc):
        self._stop()
        for pipe in (self.proc.stdin, self.proc.stdout):
            try:
                pipe.close()
            except BrokenPipeError:
                pass
        shutil.rmtree(self.scratch, ignore_errors=True)
        return False

    def command(self, text, wait=None):
        """Types one command and waits for the next prompt; returns what it printed."""
        start = self._send(text)
        if not self._read_until(lambda: self._prompt_after(start), wait or self.prompt_wait):
            self._fail("no prompt after %r" % text)
        out = self.serial[start:-len(PROMPT)].decode(errors="replace")
        return out.partition("\n")[2]  # without the echoed command

    def setenv(self, name, value):
        """Sets an environment variable to a value of any length, in typed pieces."""
        if any(c in value for c in '"$\\\n'):
            raise ValueError("value must not hold quotes, $, backslashes or newlines")
        for i in range(0, max(len(value), 1), _PIECE):
            head = "${%s}" % name if i else ""
            self.command('setenv %s "%s%s"' % (name, head, value[i:i + _PIECE]))

    def boot(self, text):
        """Types the command that starts the image and waits until QEMU ends (the test
        kernel exits through semihosting), the prompt comes back (the start failed) or the
        timeout. Returns the systest Run: `console` is the whole serial log."""
        start = self._send(text)
        returned = self._read_until(lambda: self._prompt_after(start), self.timeout + 10)
        if returned:
            self._stop()
        returncode = self.proc.wait()
        self._drain()
        timed_out = not returned and returncode in (TIMEOUT_STATUS, 128 + 9)
        status = None if returned or timed_out else returncode
        console = self.serial.decode(errors="replace")
        if returned:
            console += "\n[the boot command returned to the U-Boot prompt]\n"
        with open(self.err_path, "rb") as f:
            stderr = f.read().decode(errors="replace")
        return collect(self.cmd, status, timed_out, self.semihost_out, console, stderr)

    # -- serial I/O

    def _first_prompt(self):
        """Newlines until a prompt (that also stops autoboot), then an echo to skip the
        prompts of the extra newlines."""
        deadline = time.monotonic() + self.prompt_wait
        while PROMPT not in self.serial:
            got = self._read(0.2)
            if got < 0 or time.monotonic() > deadline:
                self._fail("no prompt")
            if got == 0:
                self._send("")
        start = self._send("echo uboot-ready")
        if not self._read_until(lambda: b"\nuboot-ready\r\n" + PROMPT in self.serial[start:],
                                self.prompt_wait):
            self._fail("no answer to echo")

    def _send(self, text):
        start = len(self.serial)
        try:
            self.proc.stdin.write(text.encode() + b"\n")
            self.proc.stdin.flush()
        except BrokenPipeError:
            self._fail("QEMU is gone before %r" % text)
        return start

    def _prompt_after(self, start):
        rest = self.serial[start:]
        return b"\n" in rest and rest.endswith(PROMPT)

    def _read(self, wait):
        """Reads what arrives within `wait` seconds: the byte count, -1 once the output
        has ended (QEMU is gone)."""
        ready, _, _ = select.select([self.proc.stdout], [], [], wait)
        if not ready:
            return 0
        chunk = os.read(self.proc.stdout.fileno(), 65536)
        self.serial += chunk
        return len(chunk) if chunk else -1

    def _read_until(self, done, wait):
        deadline = time.monotonic() + wait
        while not done():
            left = deadline - time.monotonic()
            if left <= 0 or self._read(min(left, 0.5)) < 0:
                return done()
        return True

    def _drain(self):
        """The rest of the output of a QEMU that has ended."""
        deadline = time.monotonic() + 5
        while time.monotonic() < deadline and self._read(0.5) >= 0:
            pass

    def _stop(self):
        if self.proc is None or self.proc.poll() is not None:
            return
        try:
            os.killpg(self.proc.pid, signal.SIGTERM)
            self.proc.wait(5)
        except subprocess.TimeoutExpired:
            os.killpg(self.proc.pid, signal.SIGKILL)
            self.proc.wait()
        except ProcessLookupError:
            pass

    def _fail(self, what):
        self._stop()
        raise UBootError("U-Boot: %s (board %s)\ncommand: %s\n--- serial ---\n%s" % (
            what, self.board.name, " ".join(self.cmd),
            self.serial.decode(errors="replace")[-6000:]))
