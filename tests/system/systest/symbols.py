"""Addresses of symbols in a linked ELF (e.g. the image's OUTPUT.elf, linked at 0)."""
import subprocess


def symbol_address(elf, name):
    """Link-time address of `name` in elf; add the load address for a position-independent
    image linked at 0."""
    out = subprocess.run(["arm-none-eabi-nm", elf], check=True, stdout=subprocess.PIPE,
                         text=True).stdout
    for line in out.splitlines():
        parts = line.split()
        if len(parts) == 3 and parts[2] == name:
            return int(parts[0], 16)
    raise KeyError("%s has no symbol %s" % (elf, name))
