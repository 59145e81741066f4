#!/usr/bin/python3
"""The runner itself, with tiny guests assembled here: exit status pass-through, the
timeout of a guest that hangs, and stop_on with its spin detection."""
import os
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import systest  # noqa: E402

GUEST_AT = 0x40100000

# Writes a message through semihosting, then spins on one instruction.
HALTS = """
	adr	r1, msg
	mov	r0, #4
	svc	0x123456
halt:	b	halt
msg:	.asciz	"-- System halted"
"""
# Exits with status 42.
EXITS = """
	adr	r1, block
	mov	r0, #0x20
	svc	0x123456
	b	.
block:	.word	0x20026, 42
"""
# Loops over two instructions forever, silently.
LOOPS = """
1:	add	r0, r0, #1
	b	1b
"""


class Runner(systest.ScratchTest):
    def guest(self, source):
        src, obj, elf, out = (os.path.join(self.scratch, "g" + e) for e in (".S", ".o", ".elf", ".bin"))
        with open(src, "w") as f:
            f.write("\t.arm\n\t.syntax unified\n\t.text\n" + source)
        subprocess.run(["arm-none-eabi-as", "-o", obj, src], check=True)
        subprocess.run(["arm-none-eabi-ld", "-Ttext=0", "-e", "0", "-o", elf, obj], check=True)
        subprocess.run(["arm-none-eabi-objcopy", "-O", "binary", elf, out], check=True)
        return out

    def start(self, source, **kw):
        return systest.run("virt-a15", loader=systest.Loader(entry=GUEST_AT),
                           blobs=[(self.guest(source), GUEST_AT)], **kw)

    def test_exit_status_passes_through(self):
        r = self.start(EXITS)
        self.assertEqual((r.status, r.timed_out, r.stopped), (42, False, False), r.describe())

    def test_stop_on_samples_a_halt_loop(self):
        r = self.start(HALTS, stop_on="System halted", timeout=30)
        self.assertTrue(r.stopped, r.describe())
        self.assertTrue(r.spinning, r.describe())
        self.assertEqual(r.pcs[0], GUEST_AT + 12)  # the "b halt"
        self.assertEqual(r.cpsrs[0] & 0x1F, 0x13)
        self.assertEqual((r.status, r.timed_out), (None, False))
        self.assertIn("-- System halted", r.semihosting)

    def test_a_loop_is_not_a_spin(self):
        r = self.start(LOOPS.replace("1:", "\tadr r1, m\n\tmov r0, #4\n\tsvc 0x123456\n1:")
                       + 'm:\t.asciz "looping"\n', stop_on="looping")
        self.assertTrue(r.stopped, r.describe())
        self.assertFalse(r.spinning, r.pcs)

    def test_hang_ends_in_timeout(self):
        r = self.start(LOOPS, timeout=2)
        self.assertEqual((r.status, r.timed_out), (None, True), r.describe())


if __name__ == "__main__":
    unittest.main()
