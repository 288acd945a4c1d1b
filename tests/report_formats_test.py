#!/usr/bin/env python3
"""twinlook-cli's --format=csv and --format=json, read by Python's own csv and
json modules, state the same entries as the text report of the same tree; names
made to break lines, reorder them or run as spreadsheet formulas come through
each format's readers (Python's csv, json and str.splitlines, jq, gnumeric's
ssconvert where they are found) as one line each, spelt alike, and run
nothing."""
import csv
import io
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import zipfile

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

    hostile_names(check)

    for failure in failures:
        print(failure)
    return 1 if failures else 0


# Names as bytes: what each format must not let through raw.
HOSTILE = [
    b"=2+3",
    b"=2+3.dat",
    b'=HYPERLINK("mailto:x@example.invalid","click")',
    b"+1+1",
    b"-1+2",
    b"@SUM(1)",
    b"-1.dat",
    b"'=quoted.dat",
    b"next\xc2\x85line.dat",
    b"csi\xc2\x9b31m.dat",
    b"line\xe2\x80\xa8sep.dat",
    b"para\xe2\x80\xa9sep.dat",
    b"x\xe2\x80\xaetad.exe",
    b"iso\xe2\x81\xa6late.dat",
    b"mark\xe2\x80\x8f.dat",
    b"zw\xe2\x80\x8bsp.dat",
    b"latin\xe9.dat",
    b"tab\tand\rcr.dat",
    "\u65e5\u672c.dat".encode(),
]

BREAKING = re.compile("[\u0080-\u009f\u061c\u200e\u200f\u2028\u2029\u202a-\u202e"
                      "\u2066-\u2069]")


def hostile_names(check):
    with tempfile.TemporaryDirectory() as root:
        broot = root.encode()
        os.makedirs(os.path.join(broot, b"temp"))
        for name in HOSTILE:
            with open(os.path.join(broot, name), "wb") as f:
                f.write(b"1\r\n")
        names = [n.decode("utf-8", "surrogateescape") for n in sorted(HOSTILE)]
        args = [CLI] + [os.path.join(root, n) for n in names]

        def run_format(*extra):
            done = subprocess.run(args + list(extra), cwd=root, capture_output=True)
            return done.returncode, done.stdout

        status, text = run_format()
        check("hostile: status", status, 1)
        # One line an entry, whichever characters a reader splits lines on.
        shown = text.decode("utf-8", "surrogateescape")
        check("hostile: text lines by str.splitlines", len(shown.splitlines()),
              shown.count("\n"))
        check("hostile: text lines", len(shown.splitlines()), 5 + len(HOSTILE))
        check("hostile: line-breaking characters in the text", BREAKING.findall(shown), [])

        status, csv_bytes = run_format("--format=csv")
        check("hostile: csv status", status, 1)
        check("hostile: csv has no byte-order mark here", csv_bytes[:3] != b"\xef\xbb\xbf",
              True)
        csv_text = csv_bytes.decode("utf-8", "surrogateescape")
        check("hostile: line-breaking characters in the csv", BREAKING.findall(csv_text), [])
        rows = list(csv.reader(io.StringIO(csv_text, newline="")))[1:]
        for row in rows:
            for field in row:
                if field[:1] in ("=", "+", "-", "@", "\t", "\r"):
                    check("hostile: csv field that starts a formula", field, "'" + field)
        # The guard off again, as the docs say: one leading ' off any field.
        from_csv = [r[0][1:] if r[0].startswith("'") else r[0] for r in rows]

        status, json_bytes = run_format("--format=json")
        check("hostile: json status", status, 1)
        document = json.loads(json_bytes.decode("utf-8"))
        from_json = [e["name"] for e in document["entries"]]
        check("hostile: json entries", len(from_json), len(HOSTILE))
        check("hostile: csv and json spell names alike", from_csv, from_json)
        check("hostile: json keeps the formula's own text", "=2+3.dat" in from_json, True)
        check("hostile: line-breaking characters in json's names",
              BREAKING.findall("".join(from_json)), [])

        if shutil.which("jq"):
            done = subprocess.run(["jq", "-j", '.entries[] | .name, "\\u0000"'],
                                  input=json_bytes, capture_output=True)
            check("hostile: jq status", done.returncode, 0)
            check("hostile: jq reads the names json does",
                  done.stdout.decode("utf-8").split("\0")[:-1], from_json)
        else:
            print("jq not found: the names are not read by jq")

        spreadsheet_runs_nothing(check, root, csv_bytes)


def formulas(sheet_xml):
    return re.findall(r"<f[ >].*?</f>", sheet_xml)


def spreadsheet_runs_nothing(check, root, csv_bytes):
    """The CSV opened by a spreadsheet program holds no formula; the same
    names written without the guard would hold some, so the probe can fail."""
    ssconvert = shutil.which("ssconvert")
    if not ssconvert:
        print("ssconvert (gnumeric) not found: the CSV is not opened by a spreadsheet")
        return
    env = dict(os.environ, HOME=root)

    def sheet_of(data, name):
        source = os.path.join(root, name + ".csv")
        target = os.path.join(root, name + ".xlsx")
        with open(source, "wb") as f:
            f.write(data)
        done = subprocess.run([ssconvert, source, target], env=env, capture_output=True,
                              timeout=120)
        if not os.path.exists(target):
            check(f"hostile: ssconvert made {name}.xlsx", done.stderr, b"")
            return ""
        with zipfile.ZipFile(target) as book:
            return book.read("xl/worksheets/sheet1.xml").decode("utf-8")

    check("hostile: formulas in the spreadsheet", formulas(sheet_of(csv_bytes, "report")), [])
    unguarded = csv_bytes.replace(b"\"'", b"\"").replace(b"''", b"'")
    check("hostile: the unguarded control holds formulas",
          len(formulas(sheet_of(unguarded, "unguarded"))) > 0, True)


if __name__ == "__main__":
    sys.exit(main())
