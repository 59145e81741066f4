"""A small client for QEMU's gdbstub: software breakpoints and register reads, enough to
watch which processor-table row and which cache lines the code reaches."""
import os
import re
import socket
import subprocess
import tempfile
import time


def symbols(elf, nm="arm-none-eabi-nm"):
    """name -> address of every symbol in elf."""
    out = subprocess.run([nm, elf], check=True, capture_output=True, text=True).stdout
    table = {}
    for line in out.splitlines():
        parts = line.split()
        if len(parts) == 3:
            table[parts[2]] = int(parts[0], 16)
    return table


class Stub:
    """A gdbstub connection on a unix socket; run() continues to each breakpoint and hands
    the registers to a callback until QEMU goes away."""

    def __init__(self, path, timeout_s):
        # QEMU creates the socket file a moment before it listens on it.
        deadline = time.monotonic() + 10
        while True:
            self.sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
            try:
                self.sock.connect(path)
                break
            except (FileNotFoundError, ConnectionRefusedError):
                self.sock.close()
                if time.monotonic() > deadline:
                    raise
                time.sleep(0.02)
        self.sock.settimeout(max(1.0, timeout_s))
        self.buf = b""

    def _send(self, payload):
        data = payload.encode()
        pkt = b"$" + data + b"#" + ("%02x" % (sum(data) & 0xFF)).encode()
        try:
            self.sock.sendall(pkt)
        except OSError:
            pass  # QEMU has gone; _recv reports it

    def _recv(self):
        """One packet's payload, or None once QEMU has gone."""
        while True:
            start = self.buf.find(b"$")
            end = self.buf.find(b"#", start)
            if start >= 0 and end >= 0 and len(self.buf) >= end + 3:
                payload = self.buf[start + 1:end].decode()
                self.buf = self.buf[end + 3:]
                try:
                    self.sock.sendall(b"+")
                except OSError:
                    pass  # QEMU has exited right after its last reply
                return payload
            try:
                chunk = self.sock.recv(4096)
            except OSError:
                return None
            if not chunk:
                return None
            self.buf += chunk

    def command(self, payload):
        self._send(payload)
        return self._recv()

    def registers(self):
        """r0-r15 as integers."""
        reply = self.command("g")
        return [int.from_bytes(bytes.fromhex(reply[i * 8:i * 8 + 8]), "little") for i in range(16)]

    def run(self, breakpoints, on_stop):
        """Continue until QEMU exits; on_stop(address, registers) at each breakpoint.
        When on_stop returns False, QEMU is killed."""
        self.breakpoints = set()
        for addr in breakpoints:
            self.add_breakpoint(addr)
        while True:
            reply = self.command("c")
            if reply is None or reply[:1] in ("W", "X"):
                break
            # On a board with several processors, read and step the one that stopped.
            thread = re.search(r"thread:([0-9a-fA-Fp.]+);", reply)
            if thread:
                self.command("Hg" + thread.group(1))
            regs = self.registers()
            pc = regs[15]
            if pc in self.breakpoints:
                if on_stop(pc, regs) is False:  # the callback has seen enough: end the run
                    self._send("k")
                    break
                # step over the breakpoint, then put it back (unless on_stop removed it)
                self.command("z0,%x,4" % pc)
                self.command("vCont;s:" + thread.group(1) if thread else "s")
                if pc in self.breakpoints:
                    self.command("Z0,%x,4" % pc)
        self.sock.close()

    def add_breakpoint(self, addr):
        """Also usable from the on_stop callback."""
        if addr not in self.breakpoints:
            self.breakpoints.add(addr)
            self.command("Z0,%x,4" % addr)

    def remove_breakpoint(self, addr):
        if addr in self.breakpoints:
            self.breakpoints.discard(addr)
            self.command("z0,%x,4" % addr)

    def memory(self, addr, length):
        reply = self.command("m%x,%x" % (addr, length))
        return bytes.fromhex(reply) if reply and not reply.startswith("E") else None


def gdb_args(path):
    """QEMU arguments: stopped before the first instruction, gdbstub on a unix socket."""
    return ["-S", "-chardev", "socket,id=gdb0,path=%s,server=on,wait=off" % path,
            "-gdb", "chardev:gdb0"]


def run_qemu(qemu_args, timeout_s, breakpoints, on_stop):
    """Starts qemu-system-arm under timeout with the gdbstub and runs it to the end;
    on_stop(stub, address, registers). Returns QEMU's exit status and its output."""
    with tempfile.TemporaryDirectory(prefix="gdbstub-") as d:
        path = os.path.join(d, "gdb.sock")
        cmd = ["timeout", "--kill-after=2", str(timeout_s), "qemu-system-arm"] + qemu_args + gdb_args(path)
        qemu = subprocess.Popen(cmd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        stub = Stub(path, timeout_s)
        stub.run(breakpoints, lambda pc, regs: on_stop(stub, pc, regs))
        out, _ = qemu.communicate()
        return qemu.returncode, out.decode(errors="replace")
