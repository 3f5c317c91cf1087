#!/usr/bin/env python3
"""Writes the seed profile files of fuzz_profile_file into fuzz_profile_file/:
a two-point profile with every block, and one whose flags name X and Y
blocks that the file does not hold (as the object export writes them)."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def profile(flags, blocks):
    header = b"Prf" + struct.pack("<ifffiffB", 122, 1.5, 2.0, 0.25, 2, 3.0, -3.0, flags)
    header += bytes(160 - len(header))
    return header + struct.pack("<2f", 1.5, 3.5) + b"".join(blocks)


heights = struct.pack("<2f", 0.5, -1e10)
snr = bytes([7, 8])
totals = struct.pack("<2H", 300, 65535)
seeds = {
    "every-block.prf": profile(63, [heights, snr, totals, struct.pack("<4f", 1.5, 3.5, 0.25, 0.25),
                                    struct.pack("<2f", 0.125, 0.5)]),
    "object-export.prf": profile(31, [heights, snr, totals]),
}
folder = os.path.join(HERE, "fuzz_profile_file")
os.makedirs(folder, exist_ok=True)
for name, content in seeds.items():
    with open(os.path.join(folder, name), "wb") as out:
        out.write(content)
