"""The test loader (loader/test_loader.S): started by -kernel, it jumps to `entry` with
r0, r1 and r2 set, optionally after leaving HYP for SVC or turning the MMU and caches on."""
import os
import struct
import zlib
from dataclasses import dataclass

from systest.paths import test_loader_bin

MAGIC = 0x314C5456  # "VTL1"
FLAG_HYP_TO_SVC = 1
FLAG_MMU_ON = 2
FLAG_HYP_MMU_ON = 4
FLAG_UNMASK = 8
FLAG_USER = 16
FLAG_FIQ = 32


@dataclass
class Loader:
    entry: int
    r0: int = 0
    r1: int = 0
    r2: int = 0
    hyp_to_svc: bool = False  # entered in HYP (virt,virtualization=on): drop to SVC first
    mmu_on: bool = False  # SVC (ARMv7): flat section map, SCTLR M, C and I set
    hyp_mmu_on: bool = False  # HYP: flat long-descriptor map, HSCTLR M, C and I set
    unmask: bool = False  # clear the IRQ, FIQ and asynchronous-abort masks
    user_mode: bool = False  # jump in user mode (semihosting then needs userspace=on)
    fiq_mode: bool = False  # jump in FIQ mode (r8-r12, sp and lr are then FIQ's own)
    table: int = 0  # 16 KiB-aligned address for the translation table (MMU flags)
    sp: int = 0  # stack pointer at the jump; 0 = 4 KiB above the loader
    at: int = None  # where -kernel puts the loader (Board.spare_loader_addr); None = kernel_addr

    def write_kernel(self, path):
        """Writes the file for -kernel to path. A raw file goes to the board's kernel_addr
        (RAM + 0x10000, inside an image loaded below it); with `at` the loader gets the
        64-byte load header QEMU also accepts, which names the load and entry address. QEMU
        then starts it exactly as a raw file (its boot code, the ATAG list or its tree, r0-r2),
        only from there."""
        self.write(path)
        if self.at is None:
            return path
        with open(path, "rb") as f:
            code = f.read()
        with open(path, "wb") as f:
            f.write(load_header(code, self.at) + code)
        return path

    def write(self, path):
        """Writes the loader with this parameter block to path."""
        if (self.mmu_on or self.hyp_mmu_on) and (not self.table or self.table & 0x3FFF):
            raise ValueError("the MMU flags need a 16 KiB-aligned table address")
        with open(test_loader_bin(), "rb") as f:
            code = bytearray(f.read())
        magic, = struct.unpack_from("<I", code, 4)
        if magic != MAGIC:
            raise RuntimeError("test loader has no parameter block")
        flags = ((FLAG_HYP_TO_SVC if self.hyp_to_svc else 0) |
                 (FLAG_MMU_ON if self.mmu_on else 0) |
                 (FLAG_HYP_MMU_ON if self.hyp_mmu_on else 0) |
                 (FLAG_UNMASK if self.unmask else 0) | (FLAG_USER if self.user_mode else 0) |
                 (FLAG_FIQ if self.fiq_mode else 0))
        struct.pack_into("<7I", code, 8, self.entry, self.r0 & 0xFFFFFFFF, self.r1 & 0xFFFFFFFF,
                         self.r2 & 0xFFFFFFFF, flags, self.table, self.sp)
        with open(path, "wb") as f:
            f.write(code)
        return path


def load_header(code, addr):
    """The header (big-endian): magic, header CRC-32, time, size, load address, entry,
    data CRC-32, then OS 5 (started with the classic register protocol), architecture 2
    (ARM), type 2 (kernel), compression 0 (none), a 32-byte name."""
    def header(hcrc):
        return struct.pack(">7I4B32s", 0x27051956, hcrc, 0, len(code), addr, addr,
                           zlib.crc32(code), 5, 2, 2, 0, b"test loader")
    return header(zlib.crc32(header(0)))
