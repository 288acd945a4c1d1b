#!/usr/bin/env python3
"""twinlook-cli's --format=csv and --format=json, read by Python's own csv and
json modules, state the same entries as the text report of the same tree."""
import csv
import io
import json
import os
import re
import subprocess
import sys
import tempfile

CLI = sys.argv[1]

HEADINGS = {
    "Different Files and Lines": "different",
    "Same Files and Lines": "same",
    "Not Exist Files in Target Dir.": "missing",
    "Only in Target Dir.": "only-in-target",
}


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def build_tree(root):
    lines = b"1\r\n2\r\n3\r\n"
    pairs = {
        "d10.dat": (lines, b"1\r\nTWO\r\n3\r\n"),
        "d9.dat": (lines, b"one\r\n"),
        "s.dat": (lines, lines),
        "lt.dat": (lines, lines + b"4\r\n"),
        "ls.dat": (lines + b"4\r\n", lines),
        'a,"quoted" name.dat': (lines, lines),
        "\u00e9t\u00e9 \u65e5\u672c.dat": (lines, b"x\r\n"),
        "m.dat": (lines, None),
    }
    for name, (source, target) in pairs.items():
        write(os.path.join(root, name), source)
        if target is not None:
            write(os.path.join(root, "temp", name), target)
    write(os.path.join(root, "temp", "stale.dat"), lines)
    write(os.path.join(root, "temp", "notes.txt"), lines)


def run(root, *args):
    done = subprocess.run([CLI, "--target-only", *args], cwd=root, capture_output=True)
    return done.returncode, done.stdout.decode("utf-8"), done.stderr.decode("utf-8")


def text_entries(report):
    """(name, report, line, note) of every numbered line, and the directories."""
    entries, dirs, kind = [], {}, None
    for line in report.splitlines():
        m = re.fullmatch(r"(Working|Target) Directory: (.*)", line)
        if m:
            dirs[m.group(1)] = m.group(2)
            continue
        m = re.fullmatch(r"(.*): (\d+) Files", line)
        if m and m.group(1) in HEADINGS:
            kind = HEADINGS[m.group(1)]
            continue
        m = re.fullmatch(r"\d+, (.*?)(?:: (\d+))?(?:: (Long Target|Long Source|Cannot Read "
                         r"Source|Cannot Read Target))?", line)
        if m and kind:
            entries.append((m.group(1), kind, m.group(2) or "", m.group(3) or ""))
    return entries, dirs


def main():
    failures = []

    def check(what, got, expected):
        if got != expected:
            failures.append(f"{what}:\n  got      {got!r}\n  expected {expected!r}")

    with tempfile.TemporaryDirectory() as root:
        build_tree(root)
        text_status, text, text_err = run(root)
        csv_status, csv_out, csv_err = run(root, "--format=csv")
        json_status, json_out, json_err = run(root, "--format=json")

        entries, dirs = text_entries(text)
        check("text entries found", len(entries), 9)
        check("status of csv", csv_status, text_status)
        check("status of json", json_status, text_status)
        check("status", text_status, 1)
        check("standard error", (csv_err, json_err), (text_err, text_err))

        # RFC 4180: CR LF ends every record.
        check("csv line ends", csv_out.count("\r\n"), csv_out.count("\n"))
        rows = list(csv.reader(io.StringIO(csv_out, newline="")))
        check("csv header", rows[0], ["name", "report", "line", "note"])
        check("csv rows", sorted(tuple(r) for r in rows[1:]), sorted(entries))

        document = json.loads(json_out)
        check("json working directory", document["workingDirectory"], dirs["Working"])
        check("json target directory", document["targetDirectory"], dirs["Target"])
        from_json = [(e["name"], e["report"], "" if e["line"] is None else str(e["line"]),
                      e["note"]) for e in document["entries"]]
        check("json entries", sorted(from_json), sorted(entries))
        # Both list the selection in its order, then the target's own files.
        check("csv order is json order", [tuple(r) for r in rows[1:]], from_json)
        check("stale file", [e for e in from_json if e[1] == "only-in-target"],
              [("stale.dat", "only-in-target", "", "")])
        check("name order", [e[0] for e in from_json][:2], ['a,"quoted" name.dat', "d9.dat"])

    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
