#!/usr/bin/python3
"""The hypervisor stub run by hyp_probe.S: install_hyp_handler in HYP and outside it, and
the hypercalls served by serve_hyp_call (unknown numbers, the jump, a new vector base).

Usage: test_hyp_stub.py PROBE_ELF"""
import dataclasses
import os
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "system"))
import systest  # noqa: E402

PROBE = sys.argv.pop(1) if len(sys.argv) > 1 else None

HYP_EXPECTED = {
    "hyp.changed": 0,            # general registers other than r4 and r7 kept
    "hvbar_minus_stub": 0,       # HVBAR = hyp_handler_vectors
    "hcr": 0, "hcptr": 0, "hstr": 0, "hsctlr": 0,
    "hdcr_high": 0,              # only HPMN kept
    "sctlr_bits": 0x20,          # CP15BEN set; ITD, SED, WXN, UWXN clear
    "vpidr_diff": 0, "vmpidr_diff": 0,
    "call2.changed": 0,          # 0x0badca11 and nothing else changed
    "call_ffffffff.changed": 0,
    "jump.mode": 0x1A,           # the jump lands in HYP...
    "jump.returned": 1,          # ...with ELR_hyp still leading back
    "set_base.result": 0,
    "trap.hvbar_minus_probe": 0,  # the next hypercall arrives at the new base
}
GICV3 = dataclasses.replace(systest.board("virt-a15-hyp"), name="virt-a15-hyp-gicv3",
                            machine="virt,virtualization=on,gic-version=3")

# What the probe must report, by the board it runs on.
EXPECTED = {
    # GICv2: ID_PFR1 shows no GIC system registers, and none is touched (they would trap).
    "virt-a15-hyp": dict(HYP_EXPECTED, gic_sysregs=0),
    # GICv3: ICC_HSRE gets SRE and Enable; SRE reads back 1, so ICH_HCR is cleared.
    GICV3: dict(HYP_EXPECTED, gic_sysregs=1, icc_hsre_bits=9, ich_hcr=0),
    "virt-a15": {
        "svc.changed": 0,            # outside HYP: nothing but r4
        "svc.r7_changed": 0,
        "svc.sctlr_diff": 0,
    },
}


class HypStub(unittest.TestCase):
    def test_probe(self):
        for board, expected in EXPECTED.items():
            b = board if isinstance(board, systest.Board) else systest.board(board)
            with self.subTest(b.name):
                r = systest.run(b, kernel=PROBE, timeout=30)
                self.assertEqual(r.status, 0, r.describe())
                got = {k: r.int(k) for k in r.report}
                self.assertEqual(got, expected, r.describe())


if __name__ == "__main__":
    unittest.main()
