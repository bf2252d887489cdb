#!/usr/bin/env python3
"""Fails when a product file includes, or a layer's library links, against the
layering: the foundation (base/) uses no other product folder; the areas
(packages/, desktop/, online/, theme/) use only the foundation and resources/;
the application shell (app/) sits on top and may use them all. Prints every
offending line. Run from anywhere: python3 scripts/check_layers.py"""
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
AREAS = ("packages", "desktop", "online", "theme")
ALLOWED = {
    "base": {"base"},
    **{area: {area, "base", "resources"} for area in AREAS},
    "app": {"app", "base", "resources", *AREAS},
}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"/]+)/')
LINK = re.compile(r"target_link_libraries\(\s*mumian_(\w+)\s+PUBLIC([^)]*)\)", re.S)


def check_includes(problems):
    for layer, allowed in ALLOWED.items():
        for folder, _, names in os.walk(os.path.join(ROOT, layer)):
            for name in sorted(names):
                if not name.endswith((".h", ".cpp", ".in")):
                    continue
                path = os.path.join(folder, name)
                with open(path, encoding="utf-8", errors="replace") as f:
                    for number, line in enumerate(f, 1):
                        m = INCLUDE.match(line)
                        if m and m.group(1) in ALLOWED and m.group(1) not in allowed:
                            rel = os.path.relpath(path, ROOT)
                            problems.append(f"{rel}:{number}: {line.strip()}  ({layer}/ may not use {m.group(1)}/)")


def check_links(problems):
    for layer, allowed in ALLOWED.items():
        path = os.path.join(ROOT, layer, "CMakeLists.txt")
        if not os.path.exists(path):
            continue
        with open(path, encoding="utf-8") as f:
            text = f.read()
        for m in LINK.finditer(text):
            for used in re.findall(r"\bmumian_(\w+)", m.group(2)):
                if used in ALLOWED and used not in allowed:
                    rel = os.path.relpath(path, ROOT)
                    problems.append(f"{rel}: mumian_{m.group(1)} links mumian_{used}  ({layer}/ may not use {used}/)")


def main():
    problems = []
    check_includes(problems)
    check_links(problems)
    for p in problems:
        print("layering: " + p)
    if problems:
        print(f"layering: {len(problems)} line(s) against the layers")
        return 1
    print("layering: every include and library link follows the layers")
    return 0


if __name__ == "__main__":
    sys.exit(main())
