"""The TPM event-log table on real firmware: QEMU virt with a software TPM 2.0 (swtpm) on
its TIS interface, so that AAVMF32 offers TCG2 and keeps a final-events table. The test
kernel finds the stub's record among the configuration tables and reports it whole: its
fields, the memory type that holds it (final memory map), every event of the copied log
walked from the TCG Spec ID event to exactly the recorded size, and the firmware's final-events
table at hand-over with how many of its events the record's byte count covers."""
import os
import sys
import unittest
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import systest  # noqa: E402
from systest.tpm import SwTpm  # noqa: E402

FINAL_EVENTS_GUID = "1e2ed096-30e2-4254-bd89-863bbef82325"
ACPI_RECLAIM_MEMORY = 9
EV_NO_ACTION, EV_SEPARATOR, EV_EFI_ACTION = 0x3, 0x4, 0x80000007
SHA256 = (0x000B, 32)


def image():
    path = os.path.join(systest.build_dir(), "images", "boot-small")
    if not os.path.exists(path):
        raise FileNotFoundError("%s is missing: run tools/build target" % path)
    return path


def events(r, key):
    """(pcr, type, offset, size) of each reported event, in order."""
    out = []
    i = 0
    while "%s.%d" % (key, i) in r.report:
        pcr, typ, off, size = r.report["%s.%d" % (key, i)].split()
        out.append((int(pcr), int(typ, 16), int(off), int(size)))
        i += 1
    return out


class TpmLog(systest.ScratchTest):
    SCRATCH_PREFIX = "uefi-tpm-"

    def boot(self, extra=()):
        # 512 MiB: all of RAM lies where the test kernel reads the tree and the tables.
        r = systest.run("virt-a15", bios=systest.AAVMF32_CODE, kernel=image(), timeout=60,
                        extra=["-m", "512"] + list(extra))
        self.assertTrue(r.kernel_ran, r.describe())
        self.assertEqual(r.status, 0, r.describe())  # the kernel's own checks passed
        return r

    def test_record_log_and_final_events(self):
        with SwTpm(os.path.join(self.scratch, "tpm")) as tpm:
            r = self.boot(tpm.qemu_args())
        self.assertEqual(r.report.get("tpm_log"), "ok", r.describe())
        self.assertEqual(r.int("tpm_log_format"), 2)  # crypto agile
        self.assertEqual(r.int("efi_mmap_type.tpm_log"), ACPI_RECLAIM_MEMORY)
        self.assertEqual(r.report["tpm_log_tail"], "000000")
        size = r.int("tpm_log_size")
        log = bytes.fromhex("".join(r.report["tpm_log_bytes.%d" % i]
                                    for i in range((size + 127) // 128)))
        self.assertEqual(len(log), size)
        self.assertEqual(zlib.crc32(log), r.int("tpm_log_crc32"))

        # The whole log up to the stub's start: from the TCG Spec ID event, event by event, to
        # exactly the recorded size, the separators of PCRs 0-7 included (the firmware logs
        # them last before it starts an application).
        self.assertEqual(r.report["tpm_log_walk"], "exact", r.describe())
        log_events = events(r, "tpm_log_event")
        self.assertEqual(log_events[0][:3], (0, EV_NO_ACTION, 0))
        self.assertEqual(sum(e[3] for e in log_events), size)
        algorithms = [tuple(int(v, 0) for v in r.report["tpm_log_algorithm.%d" % i].split())
                      for i in range(r.int("tpm_log_algorithms"))]
        self.assertIn(SHA256, algorithms)
        self.assertEqual({e[0] for e in log_events if e[1] == EV_SEPARATOR}, set(range(8)))

        # The final-events count matches the firmware's table: its first `covered` events
        # are exactly the bytes the record counted; the rest came later, the firmware's own
        # ExitBootServices measurements (PCR 5).
        self.assertEqual(r.report.get("tpm_final"), "ok", r.describe())
        final = events(r, "tpm_final_event")
        self.assertEqual(len(final), r.int("tpm_final_events"))
        covered = r.int("tpm_final_covered")
        self.assertEqual(sum(e[3] for e in final[:covered]), r.int("tpm_log_final_events_bytes"))
        later = final[covered:]
        self.assertTrue(later, r.describe())
        self.assertEqual({(e[0], e[1]) for e in later}, {(5, EV_EFI_ACTION)}, r.describe())

    def test_no_tpm_no_record(self):
        r = self.boot()
        self.assertEqual(r.report.get("tpm_log"), "none", r.describe())
        guids = [r.report["efi_table.%d.guid" % i] for i in range(r.int("efi_tables"))]
        self.assertNotIn(FINAL_EVENTS_GUID, guids)
        self.assertNotIn("event log", r.console)


if __name__ == "__main__":
    unittest.main(verbosity=2)
