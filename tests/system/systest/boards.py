"""Facts of the QEMU boards the system tests use, in one table.

kernel_addr is where `-kernel` puts a raw image (and enters it at its first byte); r1 is
the machine number QEMU passes; r2 is where the boot parameters are (an ATAG list, or on
virt QEMU's own device tree). The classic boot path puts the kernel at ram_base + 0x8000.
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
    extra: tuple = field(default=())

    def qemu_args(self):
        args = ["-M", self.machine, "-m", self.memory]
        if self.cpu:
            args += ["-cpu", self.cpu]
        return args + list(self.extra)

    @property
    def kernel_destination(self):
        return self.ram_base + 0x8000


def _integrator(cpu):
    return Board("integratorcp-" + cpu, "integratorcp", cpu, "128", 0, 128 << 20, 0x10000,
                 0x113, 0x100, "atags")


_TABLE = [
    Board("virt-a15", "virt", "cortex-a15", "1024", 0x40000000, 1 << 30, 0x40010000,
          0xFFFFFFFF, 0x48000000, "fdt"),
    Board("virt-a15-hyp", "virt,virtualization=on", "cortex-a15", "1024", 0x40000000, 1 << 30,
          0x40010000, 0xFFFFFFFF, 0x48000000, "fdt"),
    Board("virt-a7", "virt", "cortex-a7", "1024", 0x40000000, 1 << 30, 0x40010000,
          0xFFFFFFFF, 0x48000000, "fdt"),
    Board("virt-max", "virt", "max", "1024", 0x40000000, 1 << 30, 0x40010000,
          0xFFFFFFFF, 0x48000000, "fdt"),
] + [_integrator(c) for c in ("arm926", "arm946", "arm1026", "arm1136", "arm1176", "sa1100",
                               "sa1110", "ti925t", "pxa270")] + [
    Board("versatilepb", "versatilepb", "", "128", 0, 128 << 20, 0x10000, 0x183, 0x100, "atags"),
    Board("realview-eb", "realview-eb", "", "128", 0, 128 << 20, 0x10000, 0x33B, 0x100, "atags"),
    Board("realview-eb-mpcore", "realview-eb-mpcore", "", "128", 0, 128 << 20, 0x10000, 0x33B,
          0x100, "atags"),
    Board("raspi0", "raspi0", "", "512", 0, 512 << 20, 0x10000, 0xC42, 0x100, "atags"),
    Board("realview-pb-a8", "realview-pb-a8", "", "256", 0x70000000, 256 << 20, 0x70010000,
          0x769, 0x70000100, "atags"),
    Board("vexpress-a9", "vexpress-a9", "", "256", 0x60000000, 256 << 20, 0x60010000, 0x8E0,
          0x60000100, "atags"),
    Board("collie", "collie", "", "512", 0xC0000000, 512 << 20, 0xC0010000, 0x208, 0xC0000100,
          "atags"),
    Board("cheetah", "cheetah", "", "32", 0x10000000, 32 << 20, 0x10010000, 0x331, 0x10000100,
          "atags"),
]

BOARDS = {b.name: b for b in _TABLE}


def board(name):
    try:
        return BOARDS[name]
    except KeyError:
        raise KeyError("unknown board %r; known: %s" % (name, ", ".join(BOARDS))) from None
