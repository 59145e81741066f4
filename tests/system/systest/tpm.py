"""A software TPM 2.0 (swtpm) for one QEMU boot:

    with SwTpm(directory) as tpm:
        systest.run(..., extra=tpm.qemu_args())
"""
import os
import subprocess
import time

START_WAIT = 10  # seconds for swtpm to open its socket


class SwTpm:
    def __init__(self, dirpath):
        """Starts swtpm with its state and control socket in dirpath (an empty directory)
        and waits for the socket; leaving the context stops it by its PID."""
        self.dirpath = dirpath
        self.sock = os.path.join(dirpath, "sock")
        self.proc = subprocess.Popen(
            ["swtpm", "socket", "--tpm2", "--tpmstate", "dir=" + dirpath,
             "--ctrl", "type=unixio,path=" + self.sock],
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        deadline = time.monotonic() + START_WAIT
        while not os.path.exists(self.sock):
            if self.proc.poll() is not None or time.monotonic() > deadline:
                if self.proc.poll() is None:
                    self.proc.kill()
                why = self.proc.communicate()[1].decode(errors="replace")
                raise RuntimeError("swtpm did not open %s: %s" % (self.sock, why))
            time.sleep(0.05)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.stop()
        return False

    def qemu_args(self):
        """QEMU arguments for a TIS TPM on this swtpm."""
        return ["-chardev", "socket,id=chrtpm,path=" + self.sock,
                "-tpmdev", "emulator,id=tpm0,chardev=chrtpm",
                "-device", "tpm-tis-device,tpmdev=tpm0"]

    def stop(self):
        """Stops this swtpm (by its PID)."""
        if self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(5)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        self.proc.stderr.close()
