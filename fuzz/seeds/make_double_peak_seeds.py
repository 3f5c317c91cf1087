#!/usr/bin/env python3
"""Writes the seeds of fuzz_double_peak_replies: two bytes of records wanted
(little-endian), then a block holding one reply (size u16, id u8, sequence
i32, data)."""
import os
import struct
import sys

folder = os.path.join(os.path.dirname(os.path.abspath(__file__)), "fuzz_double_peak_replies")


def reply(wanted, reply_id, sequence, data):
    return struct.pack("<H", wanted) + struct.pack("<HBi", len(data), reply_id, sequence) + data


def record(index):
    return struct.pack("<HHfHHHBB", index, 0, 0.475, 700, 0, 18000, 0, index)


seeds = {
    "records_two": reply(2, 22, 3, struct.pack("<i", 0) + record(0) + record(1) + struct.pack("<ii", 25000, 500000)),
    "records_analysis_status": reply(10, 22, 7, struct.pack("<i", 6)),
    "max_frequency": reply(0, 19, 5, struct.pack("<ii", 0, 5000)),
    "frequency_asked": reply(0, 24, 5, struct.pack("<i", 1000)),
    "lens_refused": reply(0, 18, 9, struct.pack("<i", 1)),
    "records_available": reply(0, 21, 11, struct.pack("<i", 64)),
}

os.makedirs(folder, exist_ok=True)
for name, data in seeds.items():
    with open(os.path.join(folder, name), "wb") as out:
        out.write(data)
sys.exit(0)
