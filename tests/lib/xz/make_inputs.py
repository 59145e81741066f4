#!/usr/bin/env python3
"""Writes the decoder's test inputs into OUTDIR: raw files of many kinds, each compressed
by the xz tool with several option sets, and cases.txt listing "<xz file> <raw file>"."""
import os
import random
import struct
import subprocess
import sys

out = sys.argv[1]
os.makedirs(out, exist_ok=True)
rng = random.Random(20270101)


def a32_code(size):
    """Plausible A32 code: functions of data-processing, load/store and BL instructions."""
    words = []
    funcs = [rng.randrange(0, size // 4) for _ in range(300)]
    while len(words) * 4 < size:
        r = rng.random()
        if r < 0.15:  # BL to one of the functions
            target = rng.choice(funcs)
            off = (target - len(words) - 2) & 0xFFFFFF
            words.append(0xEB000000 | off)
        elif r < 0.45:  # ldr/str rd, [rn, #imm]
            words.append(0xE5900000 | rng.choice([0, 0x100000]) ^ 0x100000 |
                         rng.randrange(4) << 16 | rng.randrange(8) << 12 | rng.randrange(16) * 4)
        elif r < 0.55:  # push/pop
            words.append(rng.choice([0xE92D4010, 0xE8BD8010, 0xE92D41F0, 0xE8BD81F0]))
        elif r < 0.6:  # bx lr
            words.append(0xE12FFF1E)
        else:  # mov/add/sub/cmp with small immediates
            op = rng.choice([0xE3A00000, 0xE2800000, 0xE2400000, 0xE3500000])
            words.append(op | rng.randrange(4) << 16 | rng.randrange(8) << 12 | rng.randrange(32))
    return struct.pack('<%dI' % len(words), *words)[:size]


def text(size):
    vocab = [''.join(rng.choice('etaoinshrdlucmfw') for _ in range(rng.randrange(2, 9)))
             for _ in range(400)]
    parts, n = [], 0
    while n < size:
        w = rng.choice(vocab) + rng.choice(' ' * 8 + ',.\n')
        parts.append(w)
        n += len(w)
    return ''.join(parts).encode()[:size]


def mixed(size):
    """Random data that comes back later, lightly changed: far matches and matched literals."""
    base = bytearray(rng.randbytes(size // 4))
    data = bytearray(base)
    while len(data) < size:
        copy = bytearray(base)
        for _ in range(len(copy) // 200):
            copy[rng.randrange(len(copy))] = rng.randrange(256)
        data += copy
    return bytes(data[:size])


newlib = '/usr/lib/arm-none-eabi/newlib/libc.a'
inputs = {
    'empty': b'',
    'one-byte': b'A',
    'random': rng.randbytes(300 << 10),
    'zeros': bytes(1 << 20),
    'text': text(200 << 10),
    'a32-code': a32_code((512 << 10) + 3),
    'mixed': mixed(768 << 10),
}
with open(newlib, 'rb') as f:
    inputs['newlib-libc'] = f.read()[: 4 << 20]

image = ['--check=crc32', '--arm', '--lzma2=preset=9,dict=32MiB']
variants = {
    'image': image,
    'none-fast': ['--check=none', '--lzma2=preset=0'],
    'none-arm': ['--check=none', '--arm', '--lzma2=preset=6'],
    'lc0-lp4-pb0': ['--check=crc32', '--lzma2=preset=6,lc=0,lp=4,pb=0'],
    'lc4-pb4': ['--check=crc32', '--lzma2=preset=1,lc=4,lp=0,pb=4'],
    'dict4k': ['--check=crc32', '--arm', '--lzma2=preset=6,dict=4KiB'],
    'blocks': ['--check=crc32', '--arm', '--block-size=96KiB', '--lzma2=preset=6'],
    'threaded': ['--check=crc32', '-T2', '--block-size=128KiB', '--lzma2=preset=3'],
    'extreme': ['--check=crc32', '--lzma2=preset=9e'],
}
big = {'image', 'none-fast', 'blocks'}

cases = []
for name, data in inputs.items():
    raw = os.path.join(out, name + '.raw')
    with open(raw, 'wb') as f:
        f.write(data)
    for vname, args in variants.items():
        if len(data) > (1 << 20) and vname not in big:
            continue
        xzf = os.path.join(out, '%s.%s.xz' % (name, vname))
        with open(raw, 'rb') as src, open(xzf, 'wb') as dst:
            subprocess.run(['xz', '--format=xz', '-c'] + args, stdin=src, stdout=dst, check=True)
        cases.append('%s %s\n' % (os.path.basename(xzf), os.path.basename(raw)))
with open(os.path.join(out, 'cases.txt'), 'w') as f:
    f.writelines(cases)

# Streams for the corruption table, all from one small input.
small = text(20 << 10)
with open(os.path.join(out, 'small.raw'), 'wb') as f:
    f.write(small)
corrupt = {
    'base': ['--format=xz'] + image,
    'none': ['--format=xz', '--check=none', '--lzma2=preset=6'],
    'sizes': ['--format=xz', '--check=crc32', '-T2', '--block-size=8KiB', '--lzma2=preset=3'],
    'crc64': ['--format=xz', '--check=crc64', '--lzma2=preset=6'],
    'sha256': ['--format=xz', '--check=sha256', '--lzma2=preset=6'],
    'x86': ['--format=xz', '--check=crc32', '--x86', '--lzma2=preset=6'],
    'delta': ['--format=xz', '--check=crc32', '--delta=dist=4', '--lzma2=preset=6'],
    'arm-offset': ['--format=xz', '--check=crc32', '--arm=start=16', '--lzma2=preset=6'],
    'lzma-alone': ['--format=lzma', '--lzma1=preset=6'],
    'raw': ['--format=raw', '--lzma2=preset=6'],
}
# A tiny stream for sweeps over every bit.
r = subprocess.run(['xz', '-c', '--format=xz'] + image, input=small[:1024], stdout=subprocess.PIPE,
                   check=True)
with open(os.path.join(out, 'c-tiny.xz'), 'wb') as f:
    f.write(r.stdout)
with open(os.path.join(out, 'tiny.raw'), 'wb') as f:
    f.write(small[:1024])
for name, args in corrupt.items():
    r = subprocess.run(['xz', '-c'] + args, input=small, stdout=subprocess.PIPE, check=True)
    with open(os.path.join(out, 'c-%s.xz' % name), 'wb') as f:
        f.write(r.stdout)

# Seeds for the fuzz target: the small streams.
seeds = [os.path.join(out, n) for n in sorted(os.listdir(out))
         if n.endswith('.xz') and os.path.getsize(os.path.join(out, n)) <= (16 << 10)]
with open(os.path.join(out, 'fuzz-seeds.txt'), 'w') as f:
    f.write(','.join(seeds))

# Seeds for the LZMA2 fuzz target: a dictionary-size byte, then raw LZMA2 data.
l2 = []
for name, data, args, dict_sel in [
        ('text', small[:3000], '--lzma2=preset=6,dict=4KiB', 0),
        ('a32', inputs['a32-code'][:6000], '--lzma2=preset=9e,dict=8KiB,lc=0,lp=2,pb=2', 1),
        ('random', inputs['random'][:1500], '--lzma2=preset=0,dict=4KiB', 0),
        ('zeros', bytes(70000), '--lzma2=preset=1,dict=64KiB', 4),
        ('mixed', inputs['mixed'][:5000], '--lzma2=preset=6,dict=4KiB,lc=4,lp=0,pb=4', 0)]:
    r = subprocess.run(['xz', '--format=raw', '-c', args], input=data, stdout=subprocess.PIPE,
                       check=True)
    path = os.path.join(out, 'l2-%s.bin' % name)
    with open(path, 'wb') as f:
        f.write(bytes([dict_sel]) + r.stdout)
    l2.append(path)
with open(os.path.join(out, 'fuzz-lzma2-seeds.txt'), 'w') as f:
    f.write(','.join(l2))
