"""The release zip: how its writer stores names and texts, and the zip that
scripts/release.sh made from HEAD (dist/), read byte by byte."""

import hashlib
import io
import os
import re
import struct
import subprocess
import sys
import unittest
import zipfile
from pathlib import Path

REPO = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(REPO / "scripts"))
import release_zip  # noqa: E402

UTF8_NAME_FLAG = 1 << 11

# Tools whose output is read here run untranslated.
C_LOCALE = {**os.environ, "LC_ALL": "C"}


def version():
    m = re.search(r"project\(\w+ VERSION (\d+\.\d+\.\d+)", (REPO / "CMakeLists.txt").read_text())
    return m.group(1)


def committed(path):
    """A file as HEAD has it: the release is built from the commit."""
    return subprocess.run(["git", "-C", str(REPO), "show", f"HEAD:{path}"], check=True, capture_output=True,
                          env=C_LOCALE).stdout


def central_entries(data):
    """(raw name, flags, extra length, DOS time, DOS date, local header
    offset) of every central directory entry, in order."""
    end = data.rindex(b"PK\x05\x06")
    count, size, start = struct.unpack_from("<HII", data, end + 10)
    entries = []
    at = start
    for _ in range(count):
        (sig, _made, _need, flags, _method, clock, date, _crc, _csize, _usize, name_len, extra_len, comment_len,
         _disk, _internal, _external, offset) = struct.unpack_from("<IHHHHHHIIIHHHHHII", data, at)
        assert sig == 0x02014B50
        name = data[at + 46:at + 46 + name_len]
        entries.append((name, flags, extra_len + comment_len, clock, date, offset))
        at += 46 + name_len + extra_len + comment_len
    return entries


def local_header(data, offset):
    sig, _need, flags, _method, clock, date, _crc, _csize, _usize, name_len, extra_len = struct.unpack_from(
        "<IHHHHHIIIHH", data, offset)
    assert sig == 0x04034B50
    return flags, extra_len, clock, date, data[offset + 30:offset + 30 + name_len]


class WriterTest(unittest.TestCase):
    """What release_zip.build promises for any input."""

    def test_names_are_gbk_without_the_utf8_flag_and_without_extra_fields(self):
        data = release_zip.build([("木棉/", b""), ("木棉/使用说明.txt", b"abc")], 1700000000)
        for name, flags, extra, *_ in central_entries(data):
            self.assertEqual(flags & UTF8_NAME_FLAG, 0)
            self.assertEqual(extra, 0)
        self.assertEqual([e[0] for e in central_entries(data)],
                         ["木棉/".encode("gbk"), "木棉/使用说明.txt".encode("gbk")])
        with zipfile.ZipFile(io.BytesIO(data)) as z:
            self.assertIsNone(z.testzip())
            self.assertEqual(z.read(z.infolist()[1]), b"abc")

    def test_same_input_gives_same_bytes_and_time_is_the_given_one(self):
        entries = [("a/", b""), ("a/b.txt", b"x" * 1000)]
        first = release_zip.build(entries, 1700000000)
        self.assertEqual(first, release_zip.build(entries, 1700000000))
        # 2023-11-14 22:13:20 UTC, two-second resolution.
        for *_, clock, date, _offset in central_entries(first):
            self.assertEqual((clock, date), ((22 << 11) | (13 << 5) | 10, (43 << 9) | (11 << 5) | 14))

    def test_refused_entries(self):
        # A name with no GBK form, and one name twice.
        for entries in ([("a/😀.txt", b"")], [("a/x.txt", b""), ("a/x.txt", b"")]):
            with self.assertRaises(release_zip.ReleaseZipError):
                release_zip.build(entries, 1700000000)

    def test_trail_byte_that_reads_as_backslash_is_refused(self):
        # 乗 is 81 5C in GBK.
        self.assertEqual("乗".encode("gbk"), b"\x81\\")
        with self.assertRaises(release_zip.ReleaseZipError):
            release_zip.gbk_name("a/乗.txt")

    def test_text_becomes_gbk_with_crlf(self):
        self.assertEqual(release_zip.text_for_windows("一\n二\r\n三\n".encode()), "一\r\n二\r\n三\r\n".encode("gbk"))
        for bad in ("\ufeff一\n".encode(), "😀\n".encode(), b"a\rb\n"):
            with self.assertRaises(release_zip.ReleaseZipError):
                release_zip.text_for_windows(bad)


class ReleaseZipTest(unittest.TestCase):
    """dist/木棉皮肤挂载器-<version>.zip as scripts/release.sh wrote it."""

    @classmethod
    def setUpClass(cls):
        cls.folder = f"木棉皮肤挂载器-{version()}"
        cls.path = REPO / "dist" / f"{cls.folder}.zip"
        if not cls.path.exists():
            raise AssertionError(f"{cls.path} missing: run scripts/release.sh first")
        cls.data = cls.path.read_bytes()
        # Names without the UTF-8 flag read as Chinese Windows reads them.
        cls.zip = zipfile.ZipFile(cls.path, metadata_encoding="gbk")

    @classmethod
    def tearDownClass(cls):
        cls.zip.close()

    def test_one_folder_with_the_program_guide_notes_and_licences_in_order(self):
        names = [name.decode("gbk") for name, *_ in central_entries(self.data)]
        self.assertEqual(names, [self.folder + "/" + n for n in
                                 ("", "木棉皮肤挂载器.exe", "使用说明.txt", "新版特性.txt", "第三方许可.txt")])
        self.assertIsNone(self.zip.testzip())

    def test_names_as_chinese_windows_reads_them(self):
        # Code page 936 and no UTF-8 flag, in the central directory and in
        # every local header alike; no extra fields that carry times.
        for name, flags, extra, clock, date, offset in central_entries(self.data):
            self.assertEqual(flags & UTF8_NAME_FLAG, 0, name)
            self.assertEqual(extra, 0, name)
            lflags, lextra, lclock, ldate, lname = local_header(self.data, offset)
            self.assertEqual((lflags & UTF8_NAME_FLAG, lextra, lclock, ldate, lname), (0, 0, clock, date, name))

    def test_entry_times_are_the_commit_time(self):
        commit_time = int(subprocess.run(["git", "-C", str(REPO), "log", "-1", "--format=%ct"], check=True,
                                         capture_output=True, text=True, env=C_LOCALE).stdout)
        expected = release_zip.dos_time(commit_time)
        for name, _flags, _extra, clock, date, _offset in central_entries(self.data):
            self.assertEqual((clock, date), expected, name)

    def test_texts_are_the_sources_in_gbk_with_crlf(self):
        for name, source in (("使用说明.txt", "docs/使用说明.txt"), ("第三方许可.txt", "docs/第三方许可.txt")):
            stored = self.zip.read(self.folder + "/" + name)
            self.assertNotRegex(stored, rb"(?<!\r)\n", name)
            self.assertEqual(stored.decode("gbk").replace("\r\n", "\n"), committed(source).decode("utf-8"), name)
        # Already GBK with CR LF in the repository, and taken as it is.
        self.assertEqual(self.zip.read(self.folder + "/新版特性.txt"), committed("resources/新版特性.txt"))

    def test_program_is_pe32_without_link_time(self):
        exe = self.zip.read(self.folder + "/木棉皮肤挂载器.exe")
        pe = struct.unpack_from("<I", exe, 0x3C)[0]
        self.assertEqual(exe[pe:pe + 4], b"PE\0\0")
        machine, _sections, stamp = struct.unpack_from("<HHI", exe, pe + 4)
        self.assertEqual(machine, 0x14C)  # i386
        self.assertEqual(stamp, 0)

    def test_checksum_file_is_what_sha256sum_checks(self):
        line = (self.path.parent / (self.path.name + ".sha256")).read_text(encoding="utf-8")
        self.assertEqual(line, f"{hashlib.sha256(self.data).hexdigest()}  {self.path.name}\n")


if __name__ == "__main__":
    unittest.main()
