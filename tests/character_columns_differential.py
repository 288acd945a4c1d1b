#!/usr/bin/env python3
"""twinlook-cli --show-lines' character column against Python's own UTF-8
decoder on generated pairs: accented letters, CJK, Hebrew, combining marks,
4-byte characters and bytes that are not UTF-8, parting anywhere in a
character. Python decodes with surrogateescape, so that every byte that is
not part of a valid sequence is a character of its own, as editors show it."""
import os
import random
import re
import subprocess
import sys
import tempfile

CLI = sys.argv[1]

PIECES = [
    b"a", b"b", b";", b" ", b"1",
    "é".encode(), "è".encode(), "ü".encode(),
    "正".encode(), "此".encode(), "日".encode(),
    "שלום".encode(), "א".encode(),
    "e\u0301".encode(), "\u0300".encode(),
    "😀".encode(), "😁".encode(), "\U00010348".encode(),
    b"\xe9", b"\xc3", b"\xff", b"\x80", b"\xe6\xad", b"\xed\xa0\x80",  # invalid
]


def column_of_byte(line, offset):
    """The column, from 1, of the character that holds byte offset."""
    text = line.decode("utf-8", "surrogateescape")
    at = 0
    for index, char in enumerate(text):
        width = 1 if 0xDC80 <= ord(char) <= 0xDCFF else len(char.encode())
        if offset < at + width:
            return index + 1
        at += width
    return len(text) + 1 + (offset - at)


def first_difference(a, b):
    n = min(len(a), len(b))
    for i in range(n):
        if a[i] != b[i]:
            return i
    return n


def main():
    rng = random.Random(39)
    checked = 0
    with tempfile.TemporaryDirectory() as root:
        os.makedirs(os.path.join(root, "temp"))
        cases = []
        for i in range(300):
            source = b"".join(rng.choice(PIECES) for _ in range(rng.randint(0, 12)))
            target = bytearray(source)
            # Change one byte somewhere, or add a piece at the end.
            if target and rng.random() < 0.8:
                at = rng.randrange(len(target))
                target[at] = (target[at] + rng.randint(1, 255)) % 256
                if target[at] in (0x0D, 0x0A):
                    target[at] = 0x41
            else:
                target += rng.choice(PIECES)
            target = bytes(target)
            if source == target:
                continue
            name = "p%03d.dat" % i
            with open(os.path.join(root, name), "wb") as f:
                f.write(b"head\r\n" + source + b"\r\n")
            with open(os.path.join(root, "temp", name), "wb") as f:
                f.write(b"head\r\n" + target + b"\r\n")
            cases.append((name, source, target))
        done = subprocess.run([CLI, "--show-lines", "--jobs=1"], cwd=root,
                              capture_output=True)
        out = done.stdout.decode("utf-8", "surrogateescape")
        blocks = {}
        current = None
        for line in out.split("\n"):
            entry = re.match(r"^\d+, (p\d+\.dat): ", line)
            if entry:
                current = entry.group(1)
                continue
            caret = re.match(r"^    \^ column (\d+)(?:, character (\d+))?", line)
            if caret and current:
                blocks[current] = (int(caret.group(1)),
                                   int(caret.group(2) or caret.group(1)))
        failures = []
        for name, source, target in cases:
            offset = first_difference(source, target)
            if offset == min(len(source), len(target)) and len(source) != len(target):
                pass  # one line is the other with more: still a column
            want_byte = offset + 1
            want_char = column_of_byte(source, offset)
            got = blocks.get(name)
            if got != (want_byte, want_char):
                failures.append("%s %r %r: want %r, got %r"
                                % (name, source, target, (want_byte, want_char), got))
            checked += 1
        if failures:
            print("\n".join(failures[:20]))
            print("%d of %d disagree" % (len(failures), checked))
            return 1
        print("%d pairs agree" % checked)
        return 0


if __name__ == "__main__":
    sys.exit(main())
