#!/usr/bin/python3
"""Builds a payload of real A32 code from Debian armel libraries (ARMv5TE), laid out as a
kernel image is: every .text, then every .rodata, then every .data.rel.ro and .data, each
piece zero-padded to 16 bytes, so instructions stay word aligned from the file's start.
The packages are fetched with `apt-get download` (Debian's armel architecture is added to
dpkg when missing); with the pinned versions the file matches the decoder benchmark's
arm-large.bin byte for byte.

    bench/boot/a32_corpus.py [OUTPUT]    (default /tmp/xzbench/corpus/arm-large.bin)
"""
import os
import struct
import subprocess
import sys

WORK = "/tmp/xzbench"
DEFAULT = os.path.join(WORK, "corpus", "arm-large.bin")
PACKAGES = [
    "libc6=2.36-9+deb12u14", "libssl3=3.0.20-1~deb12u2", "libxml2=2.9.14+dfsg-1.3~deb12u6",
    "libsqlite3-0=3.40.1-2+deb12u2", "libperl5.36=5.36.0-7+deb12u3",
    "libpython3.11=3.11.2-6+deb12u8", "libglib2.0-0=2.74.6-2+deb12u9",
    "libgtk-3-0=3.24.38-2~deb12u3", "libqt5core5a=5.15.8+dfsg-11+deb12u3",
]
L = "/usr/lib/arm-linux-gnueabi/"
LIBRARIES = [
    "libc6/lib/arm-linux-gnueabi/libc.so.6", "libc6/lib/arm-linux-gnueabi/libm.so.6",
    "libssl3" + L + "libcrypto.so.3", "libssl3" + L + "libssl.so.3",
    "libxml2" + L + "libxml2.so.2.9.14", "libsqlite3-0" + L + "libsqlite3.so.0.8.6",
    "libperl5.36" + L + "libperl.so.5.36.0", "libpython3.11" + L + "libpython3.11.so.1.0",
    "libglib2.0-0" + L + "libglib-2.0.so.0.7400.6", "libglib2.0-0" + L + "libgobject-2.0.so.0.7400.6",
    "libglib2.0-0" + L + "libgio-2.0.so.0.7400.6", "libgtk-3-0" + L + "libgdk-3.so.0.2406.32",
    "libgtk-3-0" + L + "libgtk-3.so.0.2406.32", "libqt5core5a" + L + "libQt5Core.so.5.15.8",
]
GROUPS = [[".text"], [".rodata"], [".data.rel.ro", ".data"]]


def sections(path):
    """{name: bytes} of the sections with contents of a little-endian ELF32 file."""
    with open(path, "rb") as f:
        d = f.read()
    if d[:4] != b"\x7fELF" or d[4] != 1 or d[5] != 1:
        sys.exit("a32_corpus: %s is not a little-endian ELF32 file" % path)
    shoff, = struct.unpack_from("<I", d, 0x20)
    shentsize, shnum, shstrndx = struct.unpack_from("<HHH", d, 0x2E)
    heads = [struct.unpack_from("<10I", d, shoff + i * shentsize) for i in range(shnum)]
    names = heads[shstrndx][4]
    out = {}
    for h in heads:
        name = d[names + h[0]:d.index(b"\0", names + h[0])].decode()
        if h[1] != 8:  # SHT_NOBITS has no bytes in the file
            out[name] = d[h[4]:h[4] + h[5]]
    return out


def fetch():
    """Downloads and unpacks the packages under WORK; returns the extraction root."""
    if "armel" not in subprocess.run(["dpkg", "--print-foreign-architectures"], check=True,
                                     capture_output=True, text=True).stdout.split():
        subprocess.run(["dpkg", "--add-architecture", "armel"], check=True)
        subprocess.run(["apt-get", "update"], check=True)
    debs, extract = os.path.join(WORK, "debs"), os.path.join(WORK, "extract")
    os.makedirs(debs, exist_ok=True)
    for p in PACKAGES:
        name, _, version = p.partition("=")
        have = [f for f in os.listdir(debs) if f.startswith(name + "_") and f.endswith("_armel.deb")]
        if not have:
            r = subprocess.run(["apt-get", "download", "%s:armel=%s" % (name, version)], cwd=debs)
            if r.returncode != 0:  # the archive has moved on: the current version
                subprocess.run(["apt-get", "download", name + ":armel"], cwd=debs, check=True)
            have = [f for f in os.listdir(debs) if f.startswith(name + "_") and f.endswith("_armel.deb")]
        os.makedirs(os.path.join(extract, name), exist_ok=True)
        subprocess.run(["dpkg-deb", "-x", os.path.join(debs, sorted(have)[0]),
                        os.path.join(extract, name)], check=True)
    return extract


def build(output):
    extract = fetch()
    libs = [sections(os.path.join(extract, f)) for f in LIBRARIES]
    buf = bytearray()
    for group in GROUPS:
        for secs in libs:
            for name in group:
                if name in secs:
                    buf += secs[name]
                    buf += b"\0" * (-len(buf) % 16)
    os.makedirs(os.path.dirname(os.path.abspath(output)), exist_ok=True)
    with open(output + ".tmp", "wb") as f:
        f.write(buf)
    os.replace(output + ".tmp", output)
    return output


if __name__ == "__main__":
    print(build(sys.argv[1] if len(sys.argv) > 1 else DEFAULT))
