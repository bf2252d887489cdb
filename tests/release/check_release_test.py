"""The release check: the linked libraries against the licence file's
sections, and the program's imports against what Windows has; then the
release that scripts/release.sh built, checked the same way."""

import sys
import unittest
from pathlib import Path

REPO = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(REPO / "scripts"))
import check_release  # noqa: E402

# The parts of a GNU ld map the check reads: archive members pulled in, and
# object files loaded whole (archives on LOAD lines count only with members).
MAP = """\
Archive member included to satisfy reference by file (symbol)

app/libmumian_app.a(main_window.cpp.obj)
                              app/CMakeFiles/MumianSkinMounter.dir/program_start.cpp.obj (main_window::Create)
libminizip.a(unzip.c.obj)     packages/libmumian_packages.a(zip_archive.cpp.obj) (unzOpen2_64)
/usr/i686-w64-mingw32/lib/libz.a(inflate.o)
                              libminizip.a(unzip.c.obj) (inflate)
/usr/lib/gcc/i686-w64-mingw32/12-posix/libstdc++.a(string-inst.o)
                              app/libmumian_app.a(main_window.cpp.obj) (std::string::_M_create)

Discarded input sections

 .text          0x00000000        0x0 libminizip.a(zip.c.obj)

Memory Configuration

Linker script and memory map

LOAD /usr/lib/gcc/i686-w64-mingw32/12-posix/../../../../i686-w64-mingw32/lib/../lib/crt2.o
LOAD app/CMakeFiles/MumianSkinMounter.dir/program_start.cpp.obj
LOAD app/CMakeFiles/MumianSkinMounter.dir/__/resources/app.rc.res
LOAD app/libmumian_app.a
LOAD /usr/lib/gcc/i686-w64-mingw32/12-posix/../../../../i686-w64-mingw32/lib/../lib/libwinspool.a
LOAD dll stuff
"""

LICENCES = """\
Intro text.

======================================================================
一、zlib
库文件：libz.a
======================================================================
licence
======================================================================
二、minizip
库文件：libminizip.a
======================================================================
======================================================================
三、Runtime
库文件：libstdc++.a,
        crt2.o
======================================================================
"""


class LinkedInputsTest(unittest.TestCase):
    def test_third_party_files_that_gave_code(self):
        # Not the program's own archives, objects and resources; not an
        # archive that was only searched (libwinspool.a); not zip.c.obj's
        # discarded section, whose archive is in through unzip.c.obj.
        self.assertEqual(check_release.linked_inputs(MAP), {"libminizip.a", "libz.a", "libstdc++.a", "crt2.o"})


class LicenceProblemsTest(unittest.TestCase):
    def test_cases(self):
        linked = {"libminizip.a", "libz.a", "libstdc++.a", "crt2.o"}
        cases = [
            ("every linked library has its section", linked, []),
            ("a linked library without a section", linked | {"libpthread.a"}, ["libpthread.a is linked"]),
            ("a section of a library no longer linked", linked - {"libz.a"}, ["\"一、zlib\" names libz.a"]),
        ]
        for what, libs, expected in cases:
            with self.subTest(what):
                problems = check_release.licence_problems(libs, LICENCES)
                self.assertEqual(len(problems), len(expected), problems)
                for problem, part in zip(problems, expected):
                    self.assertIn(part, problem)

    def test_one_library_in_two_sections(self):
        problems = check_release.licence_problems({"libz.a", "libminizip.a", "libstdc++.a", "crt2.o"},
                                                  LICENCES + "库文件：libz.a\n")
        self.assertEqual(len(problems), 1)
        self.assertIn("two sections", problems[0])


class ImportProblemsTest(unittest.TestCase):
    def test_only_dlls_of_windows(self):
        dump = "\tDLL Name: KERNEL32.dll\n\tDLL Name: WININET.DLL\n\tDLL Name: zlib1.dll\n\tDLL Name: libstdc++-6.dll\n"
        dlls = check_release.imported_dlls(dump)
        self.assertEqual(dlls, ["KERNEL32.dll", "WININET.DLL", "zlib1.dll", "libstdc++-6.dll"])
        problems = check_release.import_problems(dlls)
        self.assertEqual(len(problems), 2)
        self.assertIn("zlib1.dll", problems[0])
        self.assertIn("libstdc++-6.dll", problems[1])


class ReleaseBuildTest(unittest.TestCase):
    """What scripts/release.sh linked (build/release) against the licence
    file it packed."""

    def test_release_links_only_what_the_licences_name_and_imports_only_windows(self):
        work = REPO / "build" / "release"
        maps = [work / "build" / "maps" / "MumianSkinMounter.exe.map", work / "build" / "maps" / "theme_engine.dll.map"]
        exe = work / "build" / "MumianSkinMounter.exe"
        for f in maps + [exe]:
            self.assertTrue(f.exists(), f"{f} missing: run scripts/release.sh first")
        linked = set()
        for m in maps:
            linked |= check_release.linked_inputs(m.read_text(encoding="utf-8", errors="replace"))
        # The release's own copy of the licence file (the commit's).
        licences = (work / "src" / "docs" / "第三方许可.txt").read_text(encoding="utf-8")
        self.assertEqual(check_release.licence_problems(linked, licences), [])
        self.assertEqual(check_release.import_problems(check_release.imported_dlls(check_release.objdump_for(str(exe)))),
                         [])


if __name__ == "__main__":
    unittest.main()
