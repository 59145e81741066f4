"""Facts of the QEMU boards the system tests use, in one table.

kernel_addr is where `-kernel` puts a raw image (and enters it at its first byte); r1 is
the machine number QEMU passes; r2 is where the boot parameters are (an ATAG list, or on
virt QEMU's own device tree); midr is the main ID register the processor reports. The
classic boot path puts the kernel at ram_base + 0x8000.
"""
from dataclasses import dataclass, field


@dataclass(frozen=True)
class Board:
    name: str
    machine: str
    cpu: str  # "" = the board's default processor
    memory: str  # the -m argument
    ram_base: int
    ram_size: int
    kernel_addr: int
    r1: int
    r2: int
    params: str  # what r2 points at: "fdt" or "atags"
    midr: int
    extra: tuple = field(default=())

    def qemu_args(self):
        args = ["-M", self.machine, "-m", self.memory]
        if self.cpu:
            args += ["-cpu", self.cpu]
        return args + list(self.extra)

    @property
    def kernel_destination(self):
        return self.ram_base + 0x8000

    @property
    def spare_loader_addr(self):
        """A place for the test loader (Loader.at) away from images near the start of RAM:
        the MiB below RAM + min(RAM / 2, 128 MiB), where QEMU puts an initrd and the tree
        (a loader above there moves them behind it)."""
        return self.ram_base + min(self.ram_size // 2, 128 << 20) - 0x100000


def _integrator(cpu, midr):
    return Board("integratorcp-" + cpu, "integratorcp", cpu, "128", 0, 128 << 20, 0x10000,
                 0x113, 0x100, "atags", midr)


_TABLE = [
    Board("virt-a15", "virt", "cortex-a15", "1024", 0x40000000, 1 << 30, 0x40010000,
          0xFFFFFFFF, 0x48000000, "fdt", 0x414FC0F0),
    Board("virt-a15-hyp", "virt,virtualization=on", "cortex-a15", "1024", 0x40000000, 1 << 30,
          0x40010000, 0xFFFFFFFF, 0x48000000, "fdt", 0x414FC0F0),
    Board("virt-a7", "virt", "cortex-a7", "1024", 0x40000000, 1 << 30, 0x40010000,
          0xFFFFFFFF, 0x48000000, "fdt", 0x410FC075),
    Board("virt-max", "virt", "max", "1024", 0x40000000, 1 << 30, 0x40010000,
          0xFFFFFFFF, 0x48000000, "fdt", 0x411FD070),
] + [_integrator(c, m) for c, m in (
    ("arm926", 0x41069265), ("arm946", 0x41059461), ("arm1026", 0x4106A262),
    ("arm1136", 0x4117B363), ("arm1176", 0x410FB767), ("arm11mpcore", 0x410FB022),
    ("sa1100", 0x4401A11B), ("sa1110", 0x6901B119), ("ti925t", 0x54029252),
    ("pxa255", 0x69052D00), ("pxa270", 0x69054110))] + [
    Board("versatilepb", "versatilepb", "", "128", 0, 128 << 20, 0x10000, 0x183, 0x100, "atags",
          0x41069265),
    Board("realview-eb", "realview-eb", "", "128", 0, 128 << 20, 0x10000, 0x33B, 0x100, "atags",
          0x41069265),
    Board("realview-eb-mpcore", "realview-eb-mpcore", "", "128", 0, 128 << 20, 0x10000, 0x33B,
          0x100, "atags", 0x410FB022),
    Board("raspi0", "raspi0", "", "512", 0, 512 << 20, 0x10000, 0xC42, 0x100, "atags",
          0x410FB767),
    Board("realview-pb-a8", "realview-pb-a8", "", "256", 0x70000000, 256 << 20, 0x70010000,
          0x769, 0x70000100, "atags", 0x410FC080),
    Board("vexpress-a9", "vexpress-a9", "", "256", 0x60000000, 256 << 20, 0x60010000, 0x8E0,
          0x60000100, "atags", 0x410FC090),
    Board("collie", "collie", "", "512", 0xC0000000, 512 << 20, 0xC0010000, 0x208, 0xC0000100,
          "atags", 0x6901B119),
    Board("cheetah", "cheetah", "", "32", 0x10000000, 32 << 20, 0x10010000, 0x331, 0x10000100,
          "atags", 0x54029252),
]

BOARDS = {b.name: b for b in _TABLE}


def board(name):
    try:
        return BOARDS[name]
    except KeyError:
        raise KeyError("unknown board %r; known: %s" % (name, ", ".join(BOARDS))) from None
