#!/usr/bin/python3
"""Walks the Difference window of a running Twinlook as a screen reader does,
over the accessibility bus (at-spi2-core, pyatspi): prints the window, its
labels and the rows of its list with their names and descriptions.

  tools/atspi_difference.py [TITLE]   (default: the first "Difference: " window)

Run Twinlook with QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 in the same D-Bus
session (tools/atspi_difference.sh starts one, the window and this walk)."""
import sys
import time

import pyatspi


def walk(node, depth=0, found=None):
    found = [] if found is None else found
    try:
        found.append((depth, node))
        for i in range(node.childCount):
            walk(node.getChildAtIndex(i), depth + 1, found)
    except Exception:  # a node gone meanwhile
        pass
    return found


def main():
    title = sys.argv[1] if len(sys.argv) > 1 else "Difference: "
    desktop = pyatspi.Registry.getDesktop(0)
    window = None
    for _ in range(50):
        for app in desktop:
            if app is None:
                continue
            for w in app:
                if w is not None and w.name.startswith(title):
                    window = w
        if window is not None:
            break
        time.sleep(0.2)
    if window is None:
        print("no window named %r" % title)
        return 1
    print("window: %r (%s)" % (window.name, window.getRoleName()))
    for depth, node in walk(window):
        role = node.getRoleName()
        if role in ("label", "static"):
            text = ""
            try:
                t = node.queryText()
                text = t.getText(0, t.characterCount)
            except NotImplementedError:
                pass
            focusable = node.getState().contains(pyatspi.STATE_FOCUSABLE)
            print("label %r: %r%s" % (node.name, text, " (focusable)" if focusable else ""))
        elif role == "list" or role == "table" or role == "list box":
            print("%s %r: %r" % (role, node.name, node.description))
            for i in range(node.childCount):
                row = node.getChildAtIndex(i)
                print("  row %d: %r -- %r" % (i, row.name, row.description))
    return 0


if __name__ == "__main__":
    sys.exit(main())
