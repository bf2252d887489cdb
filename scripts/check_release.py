#!/usr/bin/env python3
"""Checks what goes into a release before it is packed:

    check_release.py LICENCES EXE MAP...

  - every library the linker put into the program (and into the engine it
    embeds) has a section in the licence file, and every library a section
    names is still linked: read from the linker's map files (-Wl,-Map=),
    one per link;
  - the program imports only DLLs that every Windows since 7 has: a player
    gets one file, and a DLL of the build machine (zlib1.dll) would stop it
    from starting. Wine brings many such DLLs, so no test run sees that.

Prints each problem; exit code 1 when there is one.
"""

import os
import re
import subprocess
import sys

# Inputs that are the program's own code: its layer libraries, its objects
# and compiled resources, and what the linker makes itself.
OWN_INPUT = re.compile(r"^(libmumian_\w+\.a|.+\.cpp\.obj|.+\.rc\.res|dll stuff)$")

# A section of the licence file names its libraries on the line starting with
# this label; further names follow on lines that start with spaces.
LIBRARY_LABEL = "库文件："

# DLLs of Windows itself, present on every Windows from 7 on.
SYSTEM_DLLS = {
    "advapi32.dll", "bcrypt.dll", "comctl32.dll", "comdlg32.dll", "crypt32.dll", "dbghelp.dll", "gdi32.dll",
    "imm32.dll", "iphlpapi.dll", "kernel32.dll", "msvcrt.dll", "ntdll.dll", "ole32.dll", "oleaut32.dll",
    "psapi.dll", "rpcrt4.dll", "secur32.dll", "setupapi.dll", "shell32.dll", "shlwapi.dll", "user32.dll",
    "userenv.dll", "uxtheme.dll", "version.dll", "winhttp.dll", "wininet.dll", "winmm.dll", "winspool.drv",
    "wintrust.dll", "ws2_32.dll",
}

_MEMBER = re.compile(r"^(\S.*?\.a)\(([^)]*)\)")


def linked_inputs(map_text):
    """Base names of the third-party files one link put into its output:
    each archive that gave at least one member, and each object file loaded
    whole."""
    found = set()
    in_members = False
    for line in map_text.splitlines():
        if line.startswith("Archive member included to satisfy reference"):
            in_members = True
            continue
        if in_members and (line.startswith("Discarded input sections") or line.startswith("Memory Configuration")
                           or line.startswith("Allocating common symbols")):
            in_members = False
        if in_members:
            m = _MEMBER.match(line)
            if m:
                found.add(os.path.basename(m.group(1)))
            continue
        if line.startswith("LOAD "):
            path = line[len("LOAD "):].strip()
            if not path.endswith(".a"):
                found.add(os.path.basename(path))
    return {name for name in found if not OWN_INPUT.match(name)}


def licence_sections(text):
    """{library base name: the section's title} from the licence file. A
    section is the text between two rule lines; its title is the first line
    after the rule."""
    sections = {}
    duplicates = []
    lines = text.splitlines()
    title = ""
    i = 0
    while i < len(lines):
        line = lines[i]
        if line.startswith("=" * 20) and i + 1 < len(lines) and not lines[i + 1].startswith("="):
            title = lines[i + 1].strip()
        if line.startswith(LIBRARY_LABEL):
            names = line[len(LIBRARY_LABEL):]
            while i + 1 < len(lines) and lines[i + 1].startswith("  ") and lines[i + 1].strip():
                i += 1
                names += "," + lines[i]
            for name in (n.strip() for n in names.split(",")):
                if not name:
                    continue
                if name in sections:
                    duplicates.append(name)
                sections[name] = title
        i += 1
    return sections, duplicates


def licence_problems(linked, licence_text):
    sections, duplicates = licence_sections(licence_text)
    problems = [f"licences: {name} is linked into the program but no section of the licence file names it"
                for name in sorted(linked - sections.keys())]
    problems += [f"licences: section \"{sections[name]}\" names {name}, which is no longer linked"
                 for name in sorted(sections.keys() - linked)]
    problems += [f"licences: {name} is named by two sections" for name in sorted(set(duplicates))]
    return problems


def imported_dlls(objdump_text):
    return [m.group(1) for m in re.finditer(r"^\s*DLL Name: (\S+)", objdump_text, re.M)]


def import_problems(dlls):
    return [f"imports: the program needs {dll}, which Windows does not have"
            for dll in dlls if dll.lower() not in SYSTEM_DLLS]


def objdump_for(exe):
    # Untranslated: under a Chinese locale objdump would not say "DLL Name".
    env = {**os.environ, "LC_ALL": "C"}
    for tool in ("i686-w64-mingw32-objdump", "objdump"):
        try:
            return subprocess.run([tool, "-p", exe], check=True, capture_output=True, text=True, env=env).stdout
        except (OSError, subprocess.CalledProcessError):
            continue
    raise SystemExit(f"check_release: cannot read the imports of {exe}")


def main(argv):
    if len(argv) < 4:
        print(__doc__, file=sys.stderr)
        return 2
    licence_path, exe, maps = argv[1], argv[2], argv[3:]
    linked = set()
    for path in maps:
        with open(path, encoding="utf-8", errors="replace") as f:
            linked |= linked_inputs(f.read())
    with open(licence_path, encoding="utf-8") as f:
        problems = licence_problems(linked, f.read())
    problems += import_problems(imported_dlls(objdump_for(exe)))
    for p in problems:
        print(p, file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
