#!/usr/bin/python3
"""The test loader: the kernel at an address of our choosing with the registers, processor
state and exact device tree we hand it; and the kernel's reading of a UEFI-style /chosen
(memory map, system table, configuration tables, initrd) built here byte by byte."""
import os
import random
import struct
import sys
import unittest
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import systest  # noqa: E402

VIRT = systest.board("virt-a15")
HYP = systest.board("virt-a15-hyp")
KERNEL_AT = VIRT.ram_base + 0x8000
TREE_AT = 0x41000000
SYSTAB_AT = 0x42000000  # in a runtime-services region mapped at RUNTIME_VIRT
RUNTIME_VIRT = 0x20000000
TABLES_AT = 0x42000100
VENDOR_AT = 0x43000000
MMAP_AT = 0x43100000
INITRD_AT = 0x43200000
DESC_SIZE = 48  # larger than the descriptor itself: the stride must be the reported size
GUID_A = bytes(range(16))
GUID_B = bytes(range(0xF0, 0x100))

TREE = """/dts-v1/;
%(memreserve)s
/ {
    model = "vorel test";
    compatible = "vorel,test", "vorel,other";
    #address-cells = <2>;
    #size-cells = <2>;
    memory@40000000 { device_type = "memory"; reg = <0 0x40000000 0 0x40000000>; };
    chosen { %(chosen)s };
};
"""


def descriptor(mtype, phys, pages, attr=0, virt=0):
    d = struct.pack("<IIQQQQ", mtype, 0, phys, virt, pages, attr)
    return d + b"\xA5" * (DESC_SIZE - len(d))


class Scratch(systest.ScratchTest):
    def file(self, name, data):
        path = os.path.join(self.scratch, name)
        with open(path, "wb") as f:
            f.write(data)
        return path

    def tree(self, chosen="", memreserve=""):
        return systest.compile_dts(TREE % {"chosen": chosen, "memreserve": memreserve},
                                   os.path.join(self.scratch, "tree.dtb"))

    def boot(self, board=VIRT, blobs=(), **loader_args):
        loader_args.setdefault("entry", KERNEL_AT)
        blobs = [(systest.test_kernel(), loader_args["entry"])] + list(blobs)
        r = systest.run(board, loader=systest.Loader(**loader_args), blobs=blobs, timeout=15)
        self.assertTrue(r.kernel_ran, r.describe())
        self.assertEqual(r.report["checksum"], "ok", r.describe())
        return r


class LoaderStartsKernel(Scratch):
    def test_registers_address_and_exact_tree(self):
        tree = self.tree('bootargs = "console=ttyAMA0 x=\\"1\\"";',
                         "/memreserve/ 0x40000000 0x1000;")
        r = self.boot(blobs=[(tree, TREE_AT)], r0=0, r1=0x1234, r2=TREE_AT)
        self.assertEqual(r.status, 0, r.describe())
        self.assertEqual([r.int(k) for k in ("load", "r0", "r1", "r2")],
                         [KERNEL_AT, 0, 0x1234, TREE_AT])
        self.assertEqual(r.report["chosen.bootargs"], 'console=ttyAMA0 x="1"')
        self.assertEqual(r.report["fdt_rsvmap_entries"], "1")
        self.assertEqual(r.report["memory@40000000.reg"], "00000000400000000000000040000000")
        self.assertEqual(r.report["root.compatible"], "vorel,test\\x00vorel,other")
        with open(tree, "rb") as f:
            self.assertEqual(r.int("fdt_crc32"), zlib.crc32(f.read()))

    def test_processor_states(self):
        table = VIRT.ram_base + 0x4000000
        cases = [
            ("svc, MMU off", VIRT, {}, {"mode": "svc", "mmu": "0", "dcache": "0", "icache": "0"}),
            ("svc, MMU on", VIRT, {"mmu_on": True, "table": table},
             {"mode": "svc", "mmu": "1", "dcache": "1", "icache": "1"}),
            ("hyp kept", HYP, {}, {"mode": "hyp", "hmmu": "0", "hdcache": "0",
                                   "hvbar": "0x00000000"}),
            ("hyp to svc", HYP, {"hyp_to_svc": True}, {"mode": "svc", "irq_masked": "1"}),
            ("hyp, MMU on", HYP, {"hyp_mmu_on": True, "table": table},
             {"mode": "hyp", "hmmu": "1", "hdcache": "1", "hicache": "1", "mmu": "0"}),
            ("unmasked", VIRT, {"unmask": True},
             {"mode": "svc", "irq_masked": "0", "fiq_masked": "0", "abort_masked": "0"}),
            ("user mode", VIRT, {"user_mode": True}, {"mode": "usr", "sctlr": "unreadable"}),
        ]
        for name, board, args, want in cases:
            with self.subTest(name):
                r = self.boot(board, **args)
                self.assertEqual({k: r.report.get(k) for k in want}, want, r.describe())

    def test_loader_elsewhere(self):
        # The kernel where -kernel puts a raw file (QEMU refuses overlapping loads): with
        # `at` the loader starts from there with QEMU's boot state (mode, ATAGs or tree).
        for name, mode in (("virt-a15", "svc"), ("virt-a15-hyp", "hyp"),
                           ("integratorcp-arm926", "svc")):
            with self.subTest(name):
                b = systest.board(name)
                r = self.boot(b, entry=b.kernel_addr, r0=0x5A, r1=b.r1, r2=b.r2,
                              at=b.spare_loader_addr)
                self.assertEqual(r.status, 0, r.describe())
                self.assertEqual([r.int(k) for k in ("load", "r0", "r1", "r2")],
                                 [b.kernel_addr, 0x5A, b.r1, b.r2])
                self.assertEqual((r.report["mode"], r.report["params"]), (mode, b.params))
                if b.params == "fdt":
                    self.assertEqual(r.report["fdt"], "ok", r.describe())

    def test_what_r2_points_at(self):
        zeros = self.file("zeros.bin", bytes(64))
        with open(self.tree('bootargs = "abc";'), "rb") as f:
            broken = bytearray(f.read())
        off_struct = int.from_bytes(broken[8:12], "big")
        broken[off_struct + 4 + 4 + 4:off_struct + 4 + 4 + 8] = b"\xff\xff\xff\x00"  # a prop length
        bad_tree = self.file("bad.dtb", bytes(broken))
        cases = [
            ("not a tree", [(zeros, TREE_AT)], TREE_AT, {"params": "unknown", "status": "0"}),
            ("unaligned", [], TREE_AT + 2, {"params": "unreadable", "status": "0"}),
            ("outside RAM", [], 0xFFFFFF00, {"params": "unreadable", "status": "0"}),
            ("broken tree", [(bad_tree, TREE_AT)], TREE_AT, {"params": "fdt", "fdt": "bad", "status": "2"}),
        ]
        # Where UEFI firmware puts the tree: near the top of RAM, far above the kernel.
        top_tree = VIRT.ram_base + VIRT.ram_size - 0x200000
        cases.append(("tree at the top of RAM", [(self.tree(), top_tree)], top_tree,
                      {"params": "fdt", "fdt": "ok", "status": "0"}))
        for name, blobs, r2, want in cases:
            with self.subTest(name):
                r = self.boot(blobs=blobs, r2=r2)
                self.assertEqual({k: r.report.get(k) for k in want}, want, r.describe())
                self.assertEqual(r.status, int(want["status"]))


class KernelReadsUefiChosen(Scratch):
    def uefi_world(self, signature=b"IBI SYST", mmap_size=None):
        rnd = random.Random(7)
        initrd = bytes(rnd.randrange(256) for _ in range(100003))
        vendor = bytes(rnd.randrange(256) for _ in range(256))
        systab = signature + struct.pack("<IIII", 0x00020046, 72, 0, 0) + bytes(40)
        systab += struct.pack("<II", 2, RUNTIME_VIRT + (TABLES_AT - SYSTAB_AT))
        tables = GUID_A + struct.pack("<I", VENDOR_AT) + GUID_B + struct.pack("<I", VENDOR_AT + 128)
        mmap = (descriptor(2, 0x40000000, 0x2000) +
                descriptor(6, SYSTAB_AT, 0x10, 1 << 63 | 0xF, RUNTIME_VIRT) +
                descriptor(2, 0x42010000, 0x2000) +
                descriptor(11, 0x09000000, 1, 1 << 63, 0x30000000))
        chosen = ('bootargs = "root=/dev/vda"; vorel,initrd-start = /bits/ 64 <0x%x>; '
                  'vorel,initrd-end = /bits/ 64 <0x%x>; vorel,uefi-system-table = /bits/ 64 <0x%x>; '
                  'vorel,uefi-mmap-start = /bits/ 64 <0x%x>; vorel,uefi-mmap-size = <%d>; '
                  'vorel,uefi-mmap-desc-size = <%d>; vorel,uefi-mmap-desc-ver = <1>;'
                  % (INITRD_AT, INITRD_AT + len(initrd), SYSTAB_AT, MMAP_AT,
                     len(mmap) if mmap_size is None else mmap_size, DESC_SIZE))
        blobs = [(self.tree(chosen), TREE_AT), (self.file("systab", systab), SYSTAB_AT),
                 (self.file("tables", tables), TABLES_AT), (self.file("vendor", vendor), VENDOR_AT),
                 (self.file("mmap", mmap), MMAP_AT), (self.file("initrd", initrd), INITRD_AT)]
        return blobs, initrd, vendor

    def test_full_report(self):
        blobs, initrd, vendor = self.uefi_world()
        r = self.boot(blobs=blobs, r1=0xFFFFFFFF, r2=TREE_AT)
        self.assertEqual(r.status, 0, r.describe())
        want = {
            "efi_mmap": "ok", "efi_mmap_entries": "4", "efi_mmap_type.kernel": "2",
            "efi_mmap_type.tree": "2", "efi_mmap_type.mmap": "2", "efi_mmap_type.systab": "6",
            "efi_mmap_type.initrd": "2", "efi_systab": "ok", "efi_systab_signature": "IBI SYST",
            "efi_systab_revision": "0x00020046", "efi_tables": "2",
            "efi_tables_ptr": "0x%08x" % (RUNTIME_VIRT + 0x100),
            "efi_tables_phys": "0x%016x" % TABLES_AT,
            "efi_table.0.guid": "03020100-0504-0706-0809-0a0b0c0d0e0f",
            "efi_table.1.guid": "f3f2f1f0-f5f4-f7f6-f8f9-fafbfcfdfeff",
            "efi_table.0.addr": "0x%08x" % VENDOR_AT,
            "efi_table.0.bytes": vendor[:128].hex(), "efi_table.1.bytes": vendor[128:].hex(),
            "initrd_size": "0x%016x" % len(initrd), "initrd_crc32": "0x%08x" % zlib.crc32(initrd),
            "efi_mmap.1": "6 0x%016x 0x%016x 0x%016x 0x%016x" % (SYSTAB_AT, 0x10, 1 << 63 | 0xF,
                                                                  RUNTIME_VIRT),
        }
        self.assertEqual({k: r.report.get(k) for k in want}, want, r.describe())

    def test_faults_in_what_was_handed_over(self):
        cases = [
            ("bad signature", {"signature": b"IBI SYSU"}, {"efi_systab": "bad-signature"}),
            ("map size not a multiple", {"mmap_size": 4 * DESC_SIZE - 8},
             {"efi_mmap": "size-not-a-multiple"}),
        ]
        for name, args, want in cases:
            with self.subTest(name):
                blobs, _, _ = self.uefi_world(**args)
                r = self.boot(blobs=blobs, r2=TREE_AT)
                self.assertEqual({k: r.report.get(k) for k in want}, want, r.describe())
                self.assertEqual(r.status, 2)


if __name__ == "__main__":
    unittest.main()
