#!/usr/bin/env python3
"""Copies one face of a TrueType collection into a stand-alone .ttf (for tools that read no .ttc)."""
import struct
import sys


def extract(ttc_path, index, ttf_path):
    data = open(ttc_path, "rb").read()
    if data[:4] != b"ttcf":
        open(ttf_path, "wb").write(data)  # already a single font
        return
    count = struct.unpack(">I", data[8:12])[0]
    if index >= count:
        sys.exit("%s has %d faces" % (ttc_path, count))
    start = struct.unpack(">I", data[12 + 4 * index:16 + 4 * index])[0]
    version, tables = struct.unpack(">IH", data[start:start + 6])
    records = [struct.unpack(">4sIII", data[start + 12 + 16 * i:start + 28 + 16 * i])
               for i in range(tables)]
    header = bytearray(data[start:start + 12])
    body = bytearray()
    offset = 12 + 16 * tables
    directory = bytearray()
    for tag, checksum, table_offset, length in records:
        directory += struct.pack(">4sIII", tag, checksum, offset + len(body), length)
        body += data[table_offset:table_offset + length]
        body += b"\0" * (-len(body) % 4)
    open(ttf_path, "wb").write(bytes(header + directory + body))


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit("usage: ttc_face.py FONT.ttc INDEX OUT.ttf")
    extract(sys.argv[1], int(sys.argv[2]), sys.argv[3])
