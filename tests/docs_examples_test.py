#!/usr/bin/env python3
"""The shell examples of README.md and docs/*.md that show their output, run.

An example is an indented block whose first line starts with "$ ": each "$ "
line is a command, the lines under it up to the next one its output (standard
output and standard error as a terminal shows them). The commands of a block
run one after the other in one shell, from the top of a clone as the README's
commands leave it: data/demo as the repository has it, and the programs that
`bash tools/run.sh` builds at build-run/app/twinlook and
build-run/cli/twinlook-cli (also on PATH, as once installed), and the other
demo folders beside data/demo (data/demo-tree, data/demo-rules). The clone's
folder is shown as /home/you/twinlook, where the README's commands put it.

Usage: docs_examples_test.py SOURCE_DIR TWINLOOK_CLI [TWINLOOK]
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

SHOWN_CLONE = "/home/you/twinlook"
MARK = "@@twinlook-docs-example@@"
# A command that starts the window.
WINDOW = re.compile(r"(^|[;&|(]\s*)twinlook(\s|$)")


def examples(path):
    """(line number, [(command, [expected lines])]) of each example in path."""
    lines = open(path, encoding="utf-8").read().split("\n")
    found = []
    i = 0
    while i < len(lines):
        match = re.match(r"^( {4,})\$ (.*)$", lines[i])
        previous_blank = i == 0 or lines[i - 1].strip() == ""
        if not match or not previous_blank:
            i += 1
            continue
        indent = match.group(1)
        start = i + 1
        block = []
        while i < len(lines) and (lines[i].startswith(indent) or lines[i].strip() == ""):
            block.append(lines[i][len(indent):] if lines[i].strip() else "")
            i += 1
        while block and block[-1] == "":
            block.pop()
        steps = []
        for line in block:
            if line.startswith("$ "):
                steps.append((line[2:], []))
            else:
                steps[-1][1].append(line)
        found.append((start, steps))
    return found


def clone_like(scratch, source, cli, window):
    """A folder laid out as the README's commands leave a clone."""
    root = os.path.join(scratch, "twinlook")
    for demo in sorted(os.listdir(os.path.join(source, "data"))):
        if demo == "demo" or demo.startswith("demo-"):  # the demo folder, tree and rules
            shutil.copytree(os.path.join(source, "data", demo), os.path.join(root, "data", demo))
    os.makedirs(os.path.join(root, "build-run", "cli"))
    os.symlink(cli, os.path.join(root, "build-run", "cli", "twinlook-cli"))
    bin_dir = os.path.join(scratch, "bin")
    os.makedirs(bin_dir)
    os.symlink(cli, os.path.join(bin_dir, "twinlook-cli"))
    if window:
        os.makedirs(os.path.join(root, "build-run", "app"))
        os.symlink(window, os.path.join(root, "build-run", "app", "twinlook"))
        os.symlink(window, os.path.join(bin_dir, "twinlook"))
    return root, bin_dir


def run(steps, root, bin_dir):
    """The output of each command, the clone's folder shown as SHOWN_CLONE."""
    script = "".join(f"printf '%s\\n' '{MARK}'\n{command}\n" for command, _ in steps)
    env = dict(os.environ, PATH=bin_dir + os.pathsep + os.environ.get("PATH", ""),
               LC_ALL="C.UTF-8", HOME=os.path.dirname(root))
    env.pop("DISPLAY", None)
    env.pop("WAYLAND_DISPLAY", None)
    env.pop("QT_QPA_PLATFORM", None)
    result = subprocess.run(["bash", "-c", script], cwd=root, env=env, stdout=subprocess.PIPE,
                            stderr=subprocess.STDOUT, timeout=120)
    # The folder as the system resolves it too (a /tmp that is a link).
    text = result.stdout.decode("utf-8", "backslashreplace")
    for shown in {os.path.realpath(root), root}:
        text = text.replace(shown, SHOWN_CLONE)
    parts = text.split(MARK + "\n")[1:]
    return [part.rstrip("\n").split("\n") if part.rstrip("\n") else [] for part in parts]


def main():
    source, cli = sys.argv[1], os.path.realpath(sys.argv[2])
    window = os.path.realpath(sys.argv[3]) if len(sys.argv) > 3 and sys.argv[3] else None
    docs = [os.path.join(source, "README.md")] + sorted(
        os.path.join(source, "docs", name) for name in os.listdir(os.path.join(source, "docs"))
        if name.endswith(".md"))
    failed = 0
    checked = 0
    skipped = 0
    for doc in docs:
        for line, steps in examples(doc):
            name = f"{os.path.relpath(doc, source)}:{line}"
            if window is None and any(WINDOW.search(command) for command, _ in steps):
                skipped += 1  # a build without the window: its examples wait for one
                continue
            with tempfile.TemporaryDirectory() as scratch:
                root, bin_dir = clone_like(scratch, source, cli, window)
                outputs = run(steps, root, bin_dir)
            if len(outputs) != len(steps):
                print(f"FAIL {name}: the commands did not all run: {outputs}")
                failed += 1
                continue
            checked += 1
            wrong = False
            for (command, expected), got in zip(steps, outputs):
                while got and got[-1] == "":
                    got.pop()
                if got != expected:
                    wrong = True
                    print(f"FAIL {name}: $ {command}")
                    print("  the doc shows:")
                    print("\n".join("    " + x for x in expected))
                    print("  it prints:")
                    print("\n".join("    " + x for x in got))
            failed += wrong
    print(f"shell examples of the docs run: {checked}, showing other output: {failed}"
          + (f", left for a build with the window: {skipped}" if skipped else ""))
    if checked == 0:
        print("no example found")
        return 1
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
