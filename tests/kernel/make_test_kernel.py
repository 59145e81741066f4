#!/usr/bin/python3
"""Builds a test kernel image from the linked test kernel.

make_test_kernel.py ELF OUTPUT [--size BYTES] [--pad-file FILE]

The image is the kernel's code and data, then (with --size) padding up to BYTES made of
real A32 code and read-only data taken from the toolchain's A32 libraries, repeated in
shuffled order with registers renamed:
realistic input for the ARM branch filter of the image's compressor. With --pad-file the
padding is FILE's bytes instead, as they are (all of them, zero-filled to a multiple of 4,
or the first ones up to BYTES). The header gets the file size and the CRC-32 of the whole
file (computed with the CRC word as 0), which the kernel checks at run time. BYTES may end
in K or M; it must be a multiple of 4.
"""
import argparse
import os
import random
import struct
import subprocess
import sys
import tempfile
import zlib

TK_MAGIC = 0x314B5456
OFF_MAGIC, OFF_IMAGE_SIZE, OFF_CRC32, OFF_STACK_SIZE, OFF_CODE_SIZE = 0x04, 0x08, 0x0C, 0x10, 0x14
# A32 code of the toolchain's C library (ARMv4T and ARMv5TE builds) and of libgcc.
NEWLIB = "/usr/lib/arm-none-eabi/newlib"
PAD_ARCHIVES = [NEWLIB + "/" + a for a in (
    "libc.a", "libm.a", "libc_nano.a", "libgloss-linux.a", "librdimon.a",
    "arm/v5te/softfp/libc.a", "arm/v5te/softfp/libm.a", "arm/v5te/hard/libm.a",
)]


def libgcc():
    try:
        return subprocess.run(["arm-none-eabi-gcc", "-print-libgcc-file-name"],
                              stdout=subprocess.PIPE, text=True, check=True).stdout.strip()
    except (OSError, subprocess.CalledProcessError):
        return None


def fail(msg):
    sys.stderr.write("make_test_kernel: %s\n" % msg)
    sys.exit(1)


def parse_size(text):
    mult = 1
    if text[-1:] in "kK":
        mult, text = 1024, text[:-1]
    elif text[-1:] in "mM":
        mult, text = 1024 * 1024, text[:-1]
    try:
        value = int(text, 0) * mult
    except ValueError:
        fail("bad size %r" % text)
    return value


def archive_members(data):
    if not data.startswith(b"!<arch>\n"):
        return
    pos = 8
    while pos + 60 <= len(data):
        header = data[pos:pos + 60]
        size = int(header[48:58].decode().strip())
        name = header[0:16].decode(errors="replace").strip()
        body = data[pos + 60:pos + 60 + size]
        if name not in ("/", "//", "/SYM64/"):
            yield body
        pos += 60 + size + (size & 1)


def loaded_sections(elf):
    """Code and read-only data sections of a little-endian ELF32 ARM relocatable object."""
    if elf[:4] != b"\x7fELF" or elf[4] != 1 or elf[5] != 1:
        return
    shoff, = struct.unpack_from("<I", elf, 0x20)
    shentsize, shnum, shstrndx = struct.unpack_from("<HHH", elf, 0x2E)
    if shoff == 0 or shstrndx >= shnum:
        return
    headers = [struct.unpack_from("<10I", elf, shoff + i * shentsize) for i in range(shnum)]
    strtab = headers[shstrndx]
    for h in headers:
        name_off, sh_type, flags, _, offset, size = h[:6]
        name = elf[strtab[4] + name_off:elf.index(b"\0", strtab[4] + name_off)]
        if sh_type == 1 and flags & 2 and size and (name.startswith(b".text") or name.startswith(b".rodata")):
            yield elf[offset:offset + size]


def padding_sections():
    chunks = []
    missing = []
    for path in PAD_ARCHIVES + [libgcc()]:
        if path is None:
            continue
        try:
            with open(path, "rb") as f:
                data = f.read()
        except OSError:
            missing.append(path)
            continue
        for member in archive_members(data):
            for section in loaded_sections(member):
                chunks.append(section + b"\0" * (-len(section) % 4))
    if sum(len(c) for c in chunks) < 1 << 20:
        fail("too little A32 code for padding (package libnewlib-arm-none-eabi); missing: %s"
             % ", ".join(missing))
    return chunks


def renamed_registers(chunk, perm):
    """The chunk with r0-r12 renamed by perm in the Rn, Rd and Rm fields of unconditional
    data-processing and load/store words: still plausible A32 code, but no longer a byte
    copy of the chunk for the compressor to find."""
    words = list(struct.unpack("<%dI" % (len(chunk) // 4), chunk))
    for i, w in enumerate(words):
        if w >> 28 == 0xE and (w >> 25) & 7 <= 3:
            rn, rd, rm = (w >> 16) & 15, (w >> 12) & 15, w & 15
            w &= ~0x000FF00F
            w |= (perm[rn] << 16) | (perm[rd] << 12) | perm[rm]
            words[i] = w
    return struct.pack("<%dI" % len(words), *words)


def padding(need):
    """need bytes of code and data sections; each pass over them takes them in another order
    and renames registers, so that the padding compresses like a real kernel, not like one
    block repeated."""
    chunks = padding_sections()
    out = []
    have = 0
    rnd = random.Random(1)
    first = True
    while have < need:
        rnd.shuffle(chunks)
        perm = list(range(16))
        if not first:
            low = perm[:13]
            rnd.shuffle(low)
            perm[:13] = low
        first = False
        for c in chunks:
            out.append(c if perm == list(range(16)) else renamed_registers(c, perm))
            have += len(c)
            if have >= need:
                break
    return b"".join(out)[:need]


def kernel_bytes(elf_path):
    objcopy = os.environ.get("OBJCOPY", "arm-none-eabi-objcopy")
    with tempfile.TemporaryDirectory() as tmp:
        out = os.path.join(tmp, "kernel.bin")
        r = subprocess.run([objcopy, "-O", "binary", "-j", ".text", elf_path, out],
                           stderr=subprocess.PIPE, text=True)
        if r.returncode != 0:
            fail("%s failed on %s: %s" % (objcopy, elf_path, r.stderr.strip()))
        with open(out, "rb") as f:
            return bytearray(f.read())


def file_padding(path, need):
    """need bytes from the start of the file at path (None: all of it, to a multiple of 4)."""
    try:
        with open(path, "rb") as f:
            data = f.read()
    except OSError as e:
        fail("cannot read %s: %s" % (path, e))
    if need is None:
        return data + b"\0" * (-len(data) % 4)
    if len(data) < need:
        fail("%s holds %d bytes, the padding needs %d" % (path, len(data), need))
    return data[:need]


def build(elf_path, size, pad_file=None):
    image = kernel_bytes(elf_path)
    if len(image) < 0x18 or struct.unpack_from("<I", image, OFF_MAGIC)[0] != TK_MAGIC:
        fail("%s is not the test kernel (no header magic)" % elf_path)
    code_size, = struct.unpack_from("<I", image, OFF_CODE_SIZE)
    if code_size != len(image) or code_size % 4:
        fail("code size in the header (%d) does not match the code (%d)" % (code_size, len(image)))
    if pad_file is not None and size is None:
        image += file_padding(pad_file, None)
        size = len(image)
    if size is None:
        size = len(image)
    if size % 4 or size < len(image) or size >= 1 << 32:
        fail("size %d must be a multiple of 4, at least the code's %d bytes and below 4 GiB"
             % (size, len(image)))
    if size > len(image):
        need = size - len(image)
        image += padding(need) if pad_file is None else file_padding(pad_file, need)
    struct.pack_into("<II", image, OFF_IMAGE_SIZE, len(image), 0)
    struct.pack_into("<I", image, OFF_CRC32, zlib.crc32(bytes(image)))
    return image


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("elf")
    ap.add_argument("output")
    ap.add_argument("--size", type=parse_size, help="image size in bytes (K/M suffix)")
    ap.add_argument("--pad-file", help="take the padding from this file")
    args = ap.parse_args()
    image = build(args.elf, args.size, args.pad_file)
    tmp = args.output + ".tmp"
    try:
        with open(tmp, "wb") as f:
            f.write(image)
        os.replace(tmp, args.output)
    except OSError as e:
        fail("cannot write %s: %s" % (args.output, e))


if __name__ == "__main__":
    main()
