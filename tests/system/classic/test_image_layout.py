#!/usr/bin/python3
"""The image file's layout: header words, PE/COFF headers, ext_table, payload, .data with
the GOT first, and the link-time entry_link_table, read back from the built image."""
import os
import struct
import subprocess
import unittest

import pefile

from boot_images import image, symbols, systest

IMG = image("boot-small")
KERNEL = systest.test_kernel("small")
ZERO_INIT = 0x4000


def words(data, offset, n):
    return list(struct.unpack_from("<%dI" % n, data, offset))


class ImageLayout(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        with open(IMG, "rb") as f:
            cls.data = f.read()
        cls.sym = symbols(IMG + ".elf")

    def test_entry_header(self):
        d, s = self.data, self.sym
        self.assertEqual(d[:2], b"MZ")
        self.assertEqual(words(d, 0, 9), [0xE2255A4D] * 2 + [0xE1A00000] * 6 + [0xEA0003F6])
        self.assertEqual(words(d, 0x24, 7), [0x016F2818, 0, len(d), 0x04030201, 0x45454545,
                                             s["ext_table"], 0x40])
        self.assertEqual(d[0x30:0x34], bytes([1, 2, 3, 4]))
        self.assertEqual(s["boot_entry"], 0x1000)

    def test_pe_headers(self):
        s = self.sym
        data_start, arena_end = s["_data_start"], s["_arena_end"]
        data_vsize = (arena_end - data_start + 0x1FF) & ~0x1FF
        pe = pefile.PE(data=self.data)
        fh, oh = pe.FILE_HEADER, pe.OPTIONAL_HEADER
        expected = [
            (pe.DOS_HEADER.e_lfanew, 0x40), (pe.NT_HEADERS.Signature, 0x4550),
            (fh.Machine, 0x1C2), (fh.NumberOfSections, 2), (fh.TimeDateStamp, 0),
            (fh.PointerToSymbolTable, 0), (fh.NumberOfSymbols, 0),
            (fh.SizeOfOptionalHeader, 0x90), (fh.Characteristics, 0x306),
            (oh.Magic, 0x10B), (oh.MajorLinkerVersion, 2), (oh.MinorLinkerVersion, 20),
            (oh.SizeOfCode, data_start - 0x1000), (oh.SizeOfInitializedData, data_vsize),
            (oh.SizeOfUninitializedData, 0), (oh.AddressOfEntryPoint, s["uefi_entry_point"]),
            (oh.BaseOfCode, 0x1000), (oh.BaseOfData, data_start), (oh.ImageBase, 0),
            (oh.SectionAlignment, 0x1000), (oh.FileAlignment, 0x200),
            (oh.MajorOperatingSystemVersion, 0), (oh.MinorOperatingSystemVersion, 0),
            (oh.MajorImageVersion, 1), (oh.MinorImageVersion, 0),
            (oh.MajorSubsystemVersion, 0), (oh.MinorSubsystemVersion, 0),
            (oh.Reserved1, 0), (oh.SizeOfImage, data_start + data_vsize),
            (oh.SizeOfHeaders, 0x1000), (oh.CheckSum, 0), (oh.Subsystem, 10),
            (oh.DllCharacteristics, 0), (oh.SizeOfStackReserve, 0), (oh.SizeOfStackCommit, 0),
            (oh.SizeOfHeapReserve, 0), (oh.SizeOfHeapCommit, 0), (oh.LoaderFlags, 0),
            (oh.NumberOfRvaAndSizes, 6),
        ]
        for got, want in expected:
            self.assertEqual(got, want)
        self.assertEqual([(d.VirtualAddress, d.Size) for d in oh.DATA_DIRECTORY], [(0, 0)] * 6)
        text, data = pe.sections
        self.assertEqual((text.Name, text.VirtualAddress, text.PointerToRawData,
                          text.Misc_VirtualSize, text.SizeOfRawData, text.Characteristics),
                         (b".text\0\0\0", 0x1000, 0x1000, data_start - 0x1000,
                          data_start - 0x1000, 0x60000020))
        self.assertEqual((data.Name, data.VirtualAddress, data.PointerToRawData,
                          data.Misc_VirtualSize, data.SizeOfRawData, data.Characteristics),
                         (b".data\0\0\0", data_start, data_start, data_vsize, 0x200, 0xC0000040))
        self.assertEqual(data_start % 0x1000, 0)
        self.assertEqual(len(self.data), data_start + 0x200)
        self.assertTrue(all(b == 0 for b in self.data[0x138:0x1000]), "headers not zero-padded")

    def test_ext_table_and_payload(self):
        d, s = self.data, self.sym
        ext = s["ext_table"]
        length, tag, size_word_at, zero_init, load, arena, end = words(d, ext, 7)
        self.assertEqual((length, struct.pack("<I", tag), zero_init, load, arena, end),
                         (6, b"KLSZ", ZERO_INIT, 0x8000, 0x10000, 0))
        self.assertEqual(size_word_at, s["decompressed_size_word"])
        self.assertEqual(struct.unpack_from("<I", d, size_word_at)[0], os.path.getsize(KERNEL))
        start = s["image_payload_start"]
        self.assertEqual(d[start:start + 6], b"\xfd7zXZ\0")
        self.assertEqual(d[start + 6:start + 8], b"\0\x01")  # stream flags: CRC-32
        self.assertEqual(d[size_word_at - 2:size_word_at], b"YZ")
        self.assertEqual(s["image_payload_end"], size_word_at + 4)
        self.assertLessEqual(s["image_payload_end"], s["_data_start"])

    def test_data_got_and_link_table(self):
        d, s = self.data, self.sym
        data_start, got_start, got_end = s["_data_start"], s["_got_start"], s["_got_end"]
        self.assertEqual(got_start, data_start)
        self.assertEqual(s["_bss_start"], data_start + 0x200)
        self.assertEqual(s["_stack_top"], s["_bss_end"] + 0x1000)
        self.assertEqual(s["_arena_end"], s["_stack_top"] + 0x10000)
        image_end = s["_arena_end"]
        for w in words(d, got_start, (got_end - got_start) // 4):
            self.assertTrue(w == 0 or 0x1000 <= w < image_end, hex(w))
        t = s["entry_link_table"]
        link = words(d, t, 9)
        self.assertEqual(link[:5], [t, s["_bss_start"], s["_bss_end"], got_start, got_end])
        w6 = t + 20
        self.assertEqual((w6 + link[5]) & 0xFFFFFFFF, s["_stack_top"])
        self.assertEqual((w6 + link[6]) & 0xFFFFFFFF, s["header_end"])
        self.assertEqual((s["cache_decision"] + link[7]) & 0xFFFFFFFF, s["_bss_end"] + 0x103FF8)
        self.assertEqual((t + 32 + link[8]) & 0xFFFFFFFF, s["decompressed_size_word"])
        for v in ("kernel_start_hyp_vectors", "hyp_handler_vectors"):
            self.assertEqual(s[v] % 32, 0, v)

    def test_fatal_reports_are_the_boot_paths(self):
        # lib/ carries a weak report_div_by_zero that only spins; the image takes the one
        # that halts with the message.
        nm = subprocess.run(["arm-none-eabi-nm", IMG + ".elf"], capture_output=True,
                            check=True).stdout.decode().split("\n")
        kinds = {f[2]: f[1] for f in (l.split() for l in nm) if len(f) == 3}
        self.assertEqual(kinds.get("report_div_by_zero"), "t")  # not the weak "w"
        self.assertEqual(kinds.get("fatal_halt"), "t")


if __name__ == "__main__":
    unittest.main()
