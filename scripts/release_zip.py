#!/usr/bin/env python3
"""Writes the release zip the way Chinese Windows' own extractor reads it.

    release_zip.py OUT.zip TIME FOLDER NAME=SOURCE[:text] ...

Every entry goes into the one folder FOLDER, in the order given. NAME is the
file's name in the zip; SOURCE the file to take; ":text" marks a UTF-8 text
that is stored in GBK with CR LF line ends (the player's Notepad and the
program both read GBK). TIME is a Unix time (the commit's): every entry gets
it, so that two runs give the same bytes.

Why not Python's zipfile: it stores any name outside ASCII in UTF-8 with
general-purpose bit 11 set. The extractor of Chinese Windows reads names
without that bit in the system's code page (936), and older tools ignore the
bit and show UTF-8 bytes as nonsense. So names are written here as GBK bytes,
bit 11 clear, with no extra fields (no time stamps beyond the DOS one).
"""

import binascii
import struct
import sys
import time
import zlib

# Made by MS-DOS (attributes below are DOS attributes), version 2.0;
# deflate needs version 2.0 to extract.
VERSION_MADE_BY = 20
VERSION_NEEDED = 20
DOS_DIRECTORY = 0x10
DOS_ARCHIVE = 0x20
METHOD_STORED = 0
METHOD_DEFLATED = 8


class ReleaseZipError(Exception):
    pass


def gbk_name(name):
    """The name's bytes in code page 936. Each part between slashes is
    encoded alone and must not hold a '/' or '\\' byte: a GBK trail byte
    0x5C would be taken for a folder separator by an extractor that splits
    names bytewise."""
    parts = name.split("/")
    out = []
    for part in parts:
        try:
            raw = part.encode("gbk")
        except UnicodeEncodeError as e:
            raise ReleaseZipError(f"{name!r}: not representable in code page 936") from e
        if b"\\" in raw or b"/" in raw:
            raise ReleaseZipError(f"{name!r}: a GBK byte of the name reads as a path separator")
        out.append(raw)
    return b"/".join(out)


def text_for_windows(utf8_bytes, what="text"):
    """UTF-8 text (LF or CR LF line ends, no byte-order mark) as GBK with CR LF."""
    if utf8_bytes.startswith(b"\xef\xbb\xbf"):
        raise ReleaseZipError(f"{what}: starts with a UTF-8 byte-order mark")
    text = utf8_bytes.decode("utf-8")
    text = text.replace("\r\n", "\n")
    if "\r" in text:
        raise ReleaseZipError(f"{what}: a lone CR")
    try:
        return text.replace("\n", "\r\n").encode("gbk")
    except UnicodeEncodeError as e:
        bad = text[e.start:e.end]
        line = text.count("\n", 0, e.start) + 1
        raise ReleaseZipError(f"{what}: line {line}: {bad!r} has no GBK form") from e


def dos_time(unix_time):
    """DOS date and time of a Unix time, taken in UTC (no zone in the format;
    UTC keeps it the same on every machine). Two-second resolution."""
    t = time.gmtime(unix_time)
    if t.tm_year < 1980:
        raise ReleaseZipError("time before 1980 has no DOS form")
    dos_date = ((t.tm_year - 1980) << 9) | (t.tm_mon << 5) | t.tm_mday
    dos_clock = (t.tm_hour << 11) | (t.tm_min << 5) | (t.tm_sec // 2)
    return dos_clock, dos_date


def deflate(data):
    # Raw deflate (no zlib header), the form zip entries hold.
    c = zlib.compressobj(9, zlib.DEFLATED, -15, 9)
    return c.compress(data) + c.flush()


def build(entries, unix_time):
    """The zip's bytes. `entries`: (name, bytes) in order; a name ending in
    '/' is a folder (its bytes empty)."""
    clock, date = dos_time(unix_time)
    out = bytearray()
    central = bytearray()
    seen = set()
    for name, data in entries:
        if name in seen:
            raise ReleaseZipError(f"{name!r} twice")
        seen.add(name)
        raw_name = gbk_name(name)
        folder = name.endswith("/")
        if folder:
            method, packed, attributes = METHOD_STORED, b"", DOS_DIRECTORY
        else:
            method, packed, attributes = METHOD_DEFLATED, deflate(data), DOS_ARCHIVE
        crc = binascii.crc32(data) & 0xFFFFFFFF
        if len(out) > 0xFFFFFFFF or len(data) > 0xFFFFFFFF:
            raise ReleaseZipError("too large for a zip without Zip64")
        offset = len(out)
        flags = 0  # bit 11 clear: the name is in the system's code page
        out += struct.pack("<IHHHHHIIIHH", 0x04034B50, VERSION_NEEDED, flags, method, clock, date, crc,
                           len(packed), len(data), len(raw_name), 0)
        out += raw_name
        out += packed
        central += struct.pack("<IHHHHHHIIIHHHHHII", 0x02014B50, VERSION_MADE_BY, VERSION_NEEDED, flags, method,
                               clock, date, crc, len(packed), len(data), len(raw_name), 0, 0, 0, 0, attributes,
                               offset)
        central += raw_name
    start = len(out)
    out += central
    out += struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, len(entries), len(entries), len(central), start, 0)
    return bytes(out)


def main(argv):
    if len(argv) < 5:
        print(__doc__, file=sys.stderr)
        return 2
    out_path, unix_time, folder = argv[1], int(argv[2]), argv[3]
    entries = [(folder + "/", b"")]
    for spec in argv[4:]:
        name, _, source = spec.partition("=")
        is_text = source.endswith(":text")
        if is_text:
            source = source[: -len(":text")]
        with open(source, "rb") as f:
            data = f.read()
        if is_text:
            data = text_for_windows(data, source)
        entries.append((folder + "/" + name, data))
    try:
        data = build(entries, unix_time)
    except ReleaseZipError as e:
        print(f"release_zip: {e}", file=sys.stderr)
        return 1
    with open(out_path, "wb") as f:
        f.write(data)
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main(sys.argv))
    except ReleaseZipError as e:
        print(f"release_zip: {e}", file=sys.stderr)
        sys.exit(1)
