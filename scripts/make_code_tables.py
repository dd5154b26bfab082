#!/usr/bin/env python3
"""Writes the engine's tables of the double-byte charsets from glibc's iconv.

For each charset: the two-byte codes it gives a character (the user-defined areas, which iconv
reads as private-use characters, left out) (runs of trail bytes within a lead
byte), each code's character, and the characters iconv writes as some other code than the first
one whose character they are (a character two codes share, or one iconv writes as a code of a
look-alike). Run it on purpose after a change of glibc, then review the diff:

    python3 scripts/make_code_tables.py engine

tests/engine/code_tables_test.cpp checks every pair against iconv.
"""
import ctypes
import struct
import subprocess
import sys
from pathlib import Path

LIBC = ctypes.CDLL("libc.so.6", use_errno=True)
LIBC.iconv_open.restype = ctypes.c_void_p
LIBC.iconv_open.argtypes = [ctypes.c_char_p, ctypes.c_char_p]
LIBC.iconv.restype = ctypes.c_size_t
LIBC.iconv.argtypes = [
    ctypes.c_void_p,
    ctypes.POINTER(ctypes.c_char_p),
    ctypes.POINTER(ctypes.c_size_t),
    ctypes.POINTER(ctypes.c_char_p),
    ctypes.POINTER(ctypes.c_size_t),
]
FAILED = ctypes.c_size_t(-1).value

# (file stem, symbol, iconv name, what the file's first line calls the charset)
CHARSETS = [
    ("gbk", "Gbk", "GBK", "GBK (code page 936)"),
    ("big5", "Big5", "CP950", "Big5 (code page 950)"),
    ("shift_jis", "ShiftJis", "CP932", "Shift-JIS (code page 932)"),
    ("euc_kr", "EucKr", "CP949", "EUC-KR (code page 949, the Unified Hangul Code)"),
]


def open_converter(to, frm):
    cd = LIBC.iconv_open(to.encode(), frm.encode())
    if cd in (None, FAILED):
        sys.exit(f"iconv cannot convert from {frm} to {to}")
    return cd


def convert(cd, data):
    """The converted bytes, or None when iconv refuses any of them."""
    LIBC.iconv(cd, None, None, None, None)
    source = ctypes.create_string_buffer(data, len(data))
    target = ctypes.create_string_buffer(64)
    in_ptr = ctypes.c_char_p(ctypes.addressof(source))
    in_left = ctypes.c_size_t(len(data))
    out_ptr = ctypes.c_char_p(ctypes.addressof(target))
    out_left = ctypes.c_size_t(64)
    done = LIBC.iconv(cd, ctypes.byref(in_ptr), ctypes.byref(in_left), ctypes.byref(out_ptr),
                      ctypes.byref(out_left))
    if done == FAILED or in_left.value != 0:
        return None
    LIBC.iconv(cd, None, None, ctypes.byref(out_ptr), ctypes.byref(out_left))
    return target.raw[:64 - out_left.value]


def read_charset(iconv_name):
    decoder = open_converter("UTF-32LE", iconv_name)
    encoder = open_converter(iconv_name, "UTF-32LE")
    characters = {}
    for lead in range(0x81, 0x100):
        for trail in range(0x100):
            out = convert(decoder, bytes([lead, trail]))
            if out is not None and len(out) == 4:
                character = struct.unpack("<I", out)[0]
                if character > 0xFFFF:
                    sys.exit(f"{iconv_name} 0x{lead:02x}{trail:02x} is beyond the BMP")
                # A user-defined area holds no character of the charset, as GBK's hold none.
                if 0xE000 <= character <= 0xF8FF:
                    continue
                characters[lead << 8 | trail] = character
    first_code = {}
    for code in sorted(characters):
        first_code.setdefault(characters[code], code)
    encodings = []
    for character in range(0x80, 0x10000):
        if 0xD800 <= character <= 0xDFFF:
            continue
        out = convert(encoder, struct.pack("<I", character))
        if out is None or len(out) != 2 or out[0] < 0x81:
            continue
        code = out[0] << 8 | out[1]
        if code in characters and first_code.get(character) != code:
            encodings.append((character, code))
    return characters, encodings


def runs_of(codes):
    runs = []
    for code in sorted(codes):
        lead, trail = code >> 8, code & 0xFF
        if runs and runs[-1][0] == lead and runs[-1][2] + 1 == trail:
            runs[-1][2] = trail
        else:
            runs.append([lead, trail, trail])
    return runs


def rows(items, per_line):
    return ["    " + " ".join(items[i:i + per_line]) for i in range(0, len(items), per_line)]


def table_source(stem, symbol, iconv_name, title, characters, encodings):
    runs = runs_of(characters)
    run_items = [f"{{0x{lead:02X}, 0x{low:02X}, 0x{high:02X}}}," for lead, low, high in runs]
    character_items = [f"0x{characters[code]:04X}," for code in sorted(characters)]
    encoding_items = [f"{{0x{c:04X}, 0x{code:04X}}}," for c, code in encodings]
    runs_name = "kGbkAssignedRuns" if stem == "gbk" else "kRuns"
    lines = [
        f"// The two-byte codes of {title} that hold a character, and each one's",
        f"// character: {len(characters)} codes. Written by scripts/make_code_tables.py from "
        f"glibc's iconv ({iconv_name});",
        "// tests/engine/code_tables_test.cpp checks every pair against iconv.",
        '#include "code_tables.h"',
        "",
        "namespace gw {",
        "",
    ]
    if stem == "gbk":
        lines += ["// Ascending by lead byte, then by trail byte.",
                  f"const GbkRun {runs_name}[kGbkAssignedRunCount] = {{"]
    else:
        lines += ["namespace {", "", f"const GbkRun {runs_name}[] = {{"]
    lines += ["    // clang-format off"] + rows(run_items, 4) + ["    // clang-format on", "};", ""]
    if stem == "gbk":
        lines += ["namespace {", ""]
    lines += ["// The character of each code of the runs, in their order.",
              "const char16_t kCharacters[] = {", "    // clang-format off"]
    lines += rows(character_items, 12) + ["    // clang-format on", "};", ""]
    lines += ["// Characters iconv writes as another code than the first one whose character they are.",
              "const CodeEncoding kEncodings[] = {", "    // clang-format off"]
    lines += rows(encoding_items, 5) if encoding_items else ["    {0, 0},"]
    lines += ["    // clang-format on", "};", "", "}  // namespace", ""]
    count = len(encoding_items)
    lines += [f"const CodeTable k{symbol}Table = {{{runs_name}, std::size({runs_name}),",
              "kCharacters, std::size(kCharacters),", f"kEncodings, {count}}};", "",
              "}  // namespace gw", ""]
    if stem == "gbk" and len(runs) != 261:
        sys.exit(f"GBK has {len(runs)} runs; gbk_code_table.h says 261")
    return formatted("\n".join(lines))


def formatted(source):
    """The source as the repository's .clang-format lays it out."""
    style = Path(__file__).resolve().parent.parent / ".clang-format"
    done = subprocess.run(["clang-format", f"--style=file:{style}"], input=source, text=True,
                          capture_output=True, check=True)
    return done.stdout


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: make_code_tables.py ENGINE_FOLDER")
    folder = Path(sys.argv[1])
    for stem, symbol, iconv_name, title in CHARSETS:
        characters, encodings = read_charset(iconv_name)
        source = table_source(stem, symbol, iconv_name, title, characters, encodings)
        (folder / f"{stem}_code_table.cpp").write_text(source)
        print(f"{iconv_name}: {len(characters)} codes, {len(encodings)} further encodings")


if __name__ == "__main__":
    main()
