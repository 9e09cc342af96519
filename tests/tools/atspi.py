#!/usr/bin/python3
"""Reads a running program through the accessibility bus, as a screen reader
would.

  atspi.py dump PID            one line per named object: role, name, states
  atspi.py where PID ROLE NAME the centre of the object on the screen: "x y"

The program is looked up for up to ten seconds, since it registers on the bus
asynchronously. Exits 1 when nothing matched.
"""
import sys
import time

import pyatspi


def application(pid):
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.get_process_id() == pid:
            return app
    return None


def walk(node, depth=0):
    if node is None or depth > 40:
        return
    yield node
    for child in node:
        yield from walk(child, depth + 1)


def states(node):
    names = []
    for s in node.getState().getStates():
        names.append(pyatspi.stateToString(s))
    return ",".join(sorted(names))


def main():
    command, pid = sys.argv[1], int(sys.argv[2])
    deadline = time.monotonic() + 10
    while time.monotonic() < deadline:
        app = application(pid)
        if app is not None:
            if command == "dump":
                for node in walk(app):
                    if node.name:
                        text = node.name.replace("\n", "\\n")
                        print(f"{node.getRoleName()}\t{text}\t{states(node)}")
                return 0
            role, name = sys.argv[3], sys.argv[4]
            for node in walk(app):
                if node.getRoleName() == role and node.name == name:
                    box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
                    print(f"{box.x + box.width // 2} {box.y + box.height // 2}")
                    return 0
        time.sleep(0.2)
    return 1


if __name__ == "__main__":
    sys.exit(main())
