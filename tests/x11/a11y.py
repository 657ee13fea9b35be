#!/usr/bin/python3
"""The ticker as a screen reader sees it, over AT-SPI. Run with Debian's own Python, which
has pyatspi.

  a11y.py tree            one line per child of the strip: role|name|showing|x y w h
  a11y.py press NAME      runs the press action of the strip's child named NAME
  a11y.py focus KEY...    presses KEY... (xdotool) and prints what takes the focus then:
                          role|name|its parent's role|the names of the parent's children

Exits with 1 when the strip, the child or the menu is not there (yet)."""

import subprocess
import sys

import pyatspi
from gi.repository import GLib

APP_NAME = "Quarvel"


def applications():
    desktop = pyatspi.Registry.getDesktop(0)
    for index in range(desktop.childCount):
        app = desktop.getChildAtIndex(index)
        if app is not None and app.name == APP_NAME:
            yield app


def strip():
    """The ticker window: the program's window named like it that has children."""
    for app in applications():
        for index in range(app.childCount):
            window = app.getChildAtIndex(index)
            if window is not None and window.name == APP_NAME and window.childCount > 0:
                return window
    return None


def children(parent):
    return [parent.getChildAtIndex(index) for index in range(parent.childCount)]


def showing(accessible):
    return accessible.getState().contains(pyatspi.STATE_SHOWING)


def tree():
    window = strip()
    if window is None:
        return 1
    for child in children(window):
        box = child.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        print("%s|%s|%s|%d %d %d %d" % (child.getRoleName(), child.name,
                                         "showing" if showing(child) else "hidden",
                                         box.x, box.y, box.width, box.height))
    return 0


def press(name):
    window = strip()
    if window is None:
        return 1
    for child in children(window):
        if child.name == name:
            action = child.queryAction()
            for index in range(action.nActions):
                if action.getName(index) == "Press":
                    return 0 if action.doAction(index) else 1
    return 1


def focus(keys):
    """What a screen reader hears of the keys: the objects of the program that take the
    focus, heard as events, the way the desktop's screen reader hears them."""
    heard = []

    def on_focus(event):
        if event.detail1 != 1 or event.host_application is None:
            return
        if event.host_application.name != APP_NAME:
            return
        source = event.source
        parent = source.parent
        items = ",".join(child.name for child in children(parent)) if parent else ""
        heard.append("%s|%s|%s|%s" % (source.getRoleName(), source.name,
                                      parent.getRoleName() if parent else "", items))
        pyatspi.Registry.stop()

    def press():
        subprocess.run(["xdotool", "key"] + keys, check=False)
        return False

    def give_up():
        pyatspi.Registry.stop()
        return False

    pyatspi.Registry.registerEventListener(on_focus, "object:state-changed:focused")
    # The program learns of a new listener over the bus; give it a moment.
    GLib.timeout_add(700, press)
    GLib.timeout_add(8000, give_up)
    pyatspi.Registry.start()
    pyatspi.Registry.deregisterEventListener(on_focus, "object:state-changed:focused")
    for line in heard:
        print(line)
    return 0 if heard else 1


def main(argv):
    try:
        if argv[1:] == ["tree"]:
            return tree()
        if len(argv) == 3 and argv[1] == "press":
            return press(argv[2])
        if len(argv) >= 3 and argv[1] == "focus":
            return focus(argv[2:])
    except Exception as error:  # a bus not up yet, an object gone: not there yet
        print(error, file=sys.stderr)
        return 1
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
