#!/usr/bin/env python3
"""The core's folders include one another one way only.

files <- scan <- difference, report; the top of core/ (the compare state and
the run) uses them all; rules/ is a leaf that any folder may read; difference
and report may read the compare state's record. The scans' own headers stay
inside scan/. Exits 1 and names every include that breaks a rule.
"""
import os
import pathlib
import re
import sys

ROOT = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).parents[1])

# What each folder of core/ may include of core/, besides its own files.
ALLOWED = {
    "rules": set(),
    "files": {"rules"},
    "scan": {"rules", "files"},
    "difference": {"rules", "files", "scan", "core/compare_state.h"},
    "report": {"rules", "files", "scan", "core/compare_state.h"},
}
PRIVATE = {"core/scan/chunk_scan.h", "core/scan/prefix_scan.h", "core/scan/style_scan.h"}
INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^">]+)[">]', re.M)


def room(path):
    """The folder of core/ a header or source belongs to: 'top' for core/ itself."""
    parts = pathlib.PurePosixPath(path).parts
    if parts[0] != "core":
        return None
    return parts[1] if len(parts) > 2 else "top"


def sources():
    """Our headers and sources, build trees and hidden folders left out."""
    for folder, dirs, files in os.walk(ROOT):
        dirs[:] = sorted(d for d in dirs if not d.startswith((".", "build")))
        for name in sorted(files):
            if name.endswith((".h", ".cpp")):
                yield pathlib.Path(folder, name)


def faults():
    """Every include that breaks a rule, as 'file: what is wrong'."""
    found = []
    for source in sources():
        rel = source.relative_to(ROOT).as_posix()
        own = room(rel)
        for included in INCLUDE.findall(source.read_text(errors="replace")):
            if included in PRIVATE and room(rel) != "scan":
                found.append(f"{rel}: {included} is private to core/scan/")
            if own is None or own == "top":
                continue
            if re.match(r"(Q[A-Z]|ui/|cli/|selection/|app/)", included):
                found.append(f"{rel}: the core may not include {included}")
                continue
            target = room(included)
            if target is None or target == own:
                continue
            allowed = ALLOWED.get(own)
            if allowed is None:
                found.append(f"{rel}: core/{own}/ is a folder with no rule in this check")
            elif target not in allowed and included not in allowed:
                found.append(f"{rel}: core/{own}/ may not include {included}")
    return found


if __name__ == "__main__":
    problems = faults()
    for line in problems:
        print(line)
    if not problems:
        print("the core's includes keep to their folders' rules")
    sys.exit(1 if problems else 0)
