"""A software TPM 2.0 (swtpm) for QEMU's TPM TIS device, as a context manager:

    with SwTpm(directory) as tpm:
        systest.run(..., extra=tpm.qemu_args())

The TPM's state and its control socket live in `directory`."""
import os
import signal
import subprocess
import time

START_TIMEOUT = 10  # seconds for swtpm to open its control socket


class SwTpm:
    def __init__(self, dirpath):
        self.dir = os.path.abspath(dirpath)
        self.sock = os.path.join(self.dir, "sock")
        self._proc = None

    def __enter__(self):
        os.makedirs(self.dir, exist_ok=True)
        log = os.path.join(self.dir, "swtpm.log")
        with open(log, "wb") as err:
            self._proc = subprocess.Popen(
                ["swtpm", "socket", "--tpm2", "--tpmstate", "dir=" + self.dir,
                 "--ctrl", "type=unixio,path=" + self.sock],
                stdin=subprocess.DEVNULL, stdout=err, stderr=subprocess.STDOUT)
        deadline = time.monotonic() + START_TIMEOUT
        while not os.path.exists(self.sock):
            if self._proc.poll() is not None:
                with open(log, errors="replace") as f:
                    raise RuntimeError("swtpm exited with %s: %s" % (self._proc.returncode,
                                                                     f.read()))
            if time.monotonic() > deadline:
                self._stop()
                raise RuntimeError("swtpm made no socket at %s" % self.sock)
            time.sleep(0.02)
        return self

    def __exit__(self, *exc):
        self._stop()
        return False

    def _stop(self):
        p, self._proc = self._proc, None
        if p is None:
            return
        if p.poll() is None:
            os.kill(p.pid, signal.SIGTERM)
            try:
                p.wait(timeout=5)
            except subprocess.TimeoutExpired:
                os.kill(p.pid, signal.SIGKILL)
                p.wait()

    def qemu_args(self):
        return ["-chardev", "socket,id=chrtpm,path=" + self.sock,
                "-tpmdev", "emulator,id=tpm0,chardev=chrtpm",
                "-device", "tpm-tis-device,tpmdev=tpm0"]
