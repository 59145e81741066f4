#!/usr/bin/python3
"""UEFI starts on U-Boot's own firmware: `bootefi ADDR:SIZE ${fdtcontroladdr}` (U-Boot
refuses a bare address it did not load itself), in SVC and in HYP. In HYP U-Boot runs with
the hypervisor MMU on, so the stub stays in HYP and its re-entry turns that MMU off at the
hand-over; this is the only firmware here that starts the stub in HYP. U-Boot passes its
`bootargs` as the load options. One row has a software TPM: after `tpm2 init` and `tpm2
startup` U-Boot offers TCG2 and the stub publishes its TPM-log table."""
import os
import struct
import unittest
from dataclasses import dataclass

from uboot_cases import IMAGE_ADDR, image, long_bootargs, run_all, systest
from systest.tpm import SwTpm

CPU_STATE_GUID = "ef79e4aa-3c3d-4989-b902-07a943e550d2"
TPM_LOG_GUID = "b7799cb0-eca2-4943-9667-1fae07b747fa"
FINAL_EVENTS_GUID = "1e2ed096-30e2-4254-bd89-863bbef82325"
BOOTARGS = long_bootargs(55)  # 926 bytes, within the stub's 1023
MODE_SVC, MODE_HYP = 0x13, 0x1A
CTL_M, CTL_C, HSCTLR_TE = 1, 4, 1 << 30


@dataclass
class Case:
    name: str
    board: str
    image: str = "boot-small"
    bootargs: bool = False
    tpm: bool = False

    @property
    def mode(self):
        return "hyp" if self.board.endswith("-hyp") else "svc"


CASES = [
    Case("svc-bootargs", "virt-a15", bootargs=True),
    Case("hyp", "virt-a15-hyp"),
    Case("hyp-large", "virt-a15-hyp", image="boot-large"),
    Case("svc-tpm", "virt-a15", tpm=True),
]


def tables(r):
    """{guid: first bytes} of the configuration tables the kernel found."""
    out = {}
    for i in range(r.int("efi_tables")):
        raw = r.report.get("efi_table.%d.bytes" % i, "")
        out[r.report["efi_table.%d.guid" % i]] = bytes.fromhex(raw)
    return out


class UBootUefi(systest.ScratchTest):
    SCRATCH_PREFIX = "uboot-uefi-"
    SCRATCH_PER_CLASS = True

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.results = run_all(CASES, cls.boot)

    @classmethod
    def boot(cls, case):
        if case.tpm:
            state = os.path.join(cls.scratch, case.name)
            os.mkdir(state)
            with SwTpm(state) as tpm:
                return cls.bootefi(case, tpm.qemu_args(),
                                   ["tpm2 init", "tpm2 startup TPM2_SU_CLEAR"])
        return cls.bootefi(case)

    @classmethod
    def bootefi(cls, case, extra=(), commands=()):
        img = image(case.image)
        with systest.UBoot(case.board, blobs=[(img, IMAGE_ADDR)], extra=extra) as u:
            for c in commands:
                u.command(c)
            if case.bootargs:
                u.setenv("bootargs", BOOTARGS)
            return u.boot("bootefi 0x%x:0x%x ${fdtcontroladdr}" % (IMAGE_ADDR,
                                                                    os.path.getsize(img)))

    def test_bootefi(self):
        for case in CASES:
            with self.subTest(case.name):
                r = self.results[case.name]
                if isinstance(r, Exception):
                    raise r
                self.check(case, r)

    def check(self, case, r):
        self.assertTrue(r.kernel_ran, r.describe())
        self.assertEqual(r.status, 0, r.describe())
        self.assertIn("EFI stub: Entering in %s mode with MMU enabled" % case.mode.upper(),
                      r.console, r.describe())
        rep = r.report
        self.assertEqual((r.int("r0"), r.int("r1")), (0, 0xFFFFFFFF))
        self.assertEqual(rep["mode"], case.mode)
        self.assertEqual((rep["mmu"], rep["dcache"]), ("0", "0"))
        self.assertEqual(rep["checksum"], "ok")
        self.assertEqual((rep["fdt"], rep["efi_mmap"], rep["efi_systab"]), ("ok", "ok", "ok"))
        if case.bootargs:
            self.assertEqual(rep.get("chosen.bootargs"), BOOTARGS, r.describe())
        # bootefi offers no initrd (only the boot manager does): none, and no message.
        self.assertNotIn("chosen.vorel,initrd-start", rep)
        self.assertNotIn("initrd", r.console.lower())

        # The processor-state record: entered with the MMU on, in the firmware's mode, and
        # still so after boot services; the kernel gets that control register with only
        # the MMU and data-cache bits cleared (in HYP also TE, which the re-entry clears).
        t = tables(r)
        self.assertIn(CPU_STATE_GUID, t, r.describe())
        psr_entry, ctl_entry, psr_handover, ctl_handover = struct.unpack_from(
            "<4I", t[CPU_STATE_GUID])
        want_mode = MODE_HYP if case.mode == "hyp" else MODE_SVC
        self.assertEqual((psr_entry & 0x1F, psr_handover & 0x1F), (want_mode, want_mode))
        self.assertEqual((ctl_entry & CTL_M, ctl_handover & CTL_M), (CTL_M, CTL_M))
        if case.mode == "hyp":
            self.assertEqual((rep["hmmu"], rep["hdcache"]), ("0", "0"))
            self.assertEqual(r.int("hsctlr"), ctl_handover & ~(CTL_M | CTL_C | HSCTLR_TE))
        else:
            self.assertEqual(r.int("sctlr"), ctl_handover & ~(CTL_M | CTL_C))

        if case.tpm:
            self.check_tpm_log(r, t)
        else:
            self.assertNotIn(TPM_LOG_GUID, t)

    def check_tpm_log(self, r, t):
        self.assertNotIn("Unable to find TPMv2 device", r.console)
        self.assertIn(FINAL_EVENTS_GUID, t, r.describe())
        self.assertIn(TPM_LOG_GUID, t, r.describe())
        rec = t[TPM_LOG_GUID]
        log_size, _final_bytes, log_format = struct.unpack_from("<IIB", rec)
        self.assertEqual(log_format, 2)  # crypto-agile
        # The copy starts with the TCG Spec ID event: PCR 0, EV_NO_ACTION, a zero digest.
        self.assertGreater(log_size, 32 + 28)
        pcr, event_type = struct.unpack_from("<II", rec, 9)
        self.assertEqual((pcr, event_type), (0, 3))
        self.assertEqual(rec[9 + 8:9 + 28], bytes(20))
        self.assertEqual(rec[9 + 32:9 + 48], b"Spec ID Event03\0")


if __name__ == "__main__":
    unittest.main(verbosity=2)
