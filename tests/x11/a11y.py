#!/usr/bin/python3
r"""The ticker as a screen reader sees it, over AT-SPI. Run with Debian's own Python, which
has pyatspi.

  a11y.py tree            one line per child of the strip: role|name|showing|x y w h
  a11y.py window          the strip's own box on the screen: x y w h
  a11y.py press NAME      runs the press action of the strip's child named NAME
  a11y.py focus KEY...    presses KEY... (xdotool) and prints what takes the focus then:
                          role|name|its parent's role|the names of the parent's children
  a11y.py focus --press NAME
                          the same after the press action of the strip's child NAME
  a11y.py held COMMAND... reads the strip once, runs COMMAND, and then, as a caching client
                          (a screen reader) does, learns of changes only from the events
                          that follow; prints per child what it holds then and what a fresh
                          read says: role|name|held states|fresh states, the states being
                          "showing" or "hidden", then "visible" or "invisible"
  a11y.py lines CARET COMMAND...
                          puts the Log window's caret at CARET (an offset, "end", or "-"
                          to leave it), runs COMMAND and prints what a screen reader hears
                          of the Log's text then: "before|characters", one "insert|offset|same or
                          differs|text" per text inserted ("same" when the text reads so
                          there now; the time before " : " left out, a line break as \n),
                          one "caret|offset" per caret move, and last "after|caret|characters"
  a11y.py names COMMAND... runs COMMAND and prints each new name the program's objects then
                          announce (AT-SPI object:property-change:accessible-name), as
                          role|name|the event's data, the data being the new name where it
                          is a string and "object NAME" where it is an object; stops at the
                          first that carries a string, or after 40 seconds

Exits with 1 when the strip, the child or the menu is not there (yet)."""

import subprocess
import sys
import time

import pyatspi
from gi.repository import Atspi, GLib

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


def window_box():
    window = strip()
    if window is None:
        return 1
    box = window.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    print("%d %d %d %d" % (box.x, box.y, box.width, box.height))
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

    def act():
        if keys[0] == "--press":
            press(keys[1])
        else:
            subprocess.run(["xdotool", "key"] + keys, check=False)
        return False

    def give_up():
        pyatspi.Registry.stop()
        return False

    pyatspi.Registry.registerEventListener(on_focus, "object:state-changed:focused")
    # The program learns of a new listener over the bus; give it a moment.
    GLib.timeout_add(700, act)
    GLib.timeout_add(8000, give_up)
    pyatspi.Registry.start()
    pyatspi.Registry.deregisterEventListener(on_focus, "object:state-changed:focused")
    for line in heard:
        print(line)
    return 0 if heard else 1


def names(command):
    """What a screen reader is told of new names: Orca speaks the event's data."""
    heard = []

    def on_name(event):
        if event.host_application is None or event.host_application.name != APP_NAME:
            return
        data = event.any_data
        if isinstance(data, str):
            told = data
        else:
            told = "object %s" % (data.name if data is not None else "")
        heard.append("%s|%s|%s" % (event.source.getRoleName(), event.source.name, told))
        if isinstance(data, str):
            pyatspi.Registry.stop()

    def run():
        subprocess.run(command, check=False)
        return False

    def give_up():
        pyatspi.Registry.stop()
        return False

    pyatspi.Registry.registerEventListener(on_name, "object:property-change:accessible-name")
    GLib.timeout_add(700, run)
    GLib.timeout_add(40000, give_up)
    pyatspi.Registry.start()
    pyatspi.Registry.deregisterEventListener(on_name, "object:property-change:accessible-name")
    for line in heard:
        print(line)
    return 0 if heard else 1


def state_names(accessible):
    return {Atspi.StateType(int(state)).value_nick for state in accessible.getState().getStates()}


def described(states):
    return "%s %s" % ("showing" if "showing" in states else "hidden",
                      "visible" if "visible" in states else "invisible")


def held(command):
    """A client that caches, as the desktop's screen reader does: one full read of the
    strip, then only what the events tell it. What it holds after COMMAND is what such a
    client presents; beside it, what a fresh read finds."""
    window = strip()
    if window is None:
        return 1
    # What the client holds: per object path, its role, name and states.
    cache = {}

    def learn(accessible):
        cache[accessible.path] = [accessible.getRoleName(), accessible.name,
                                  state_names(accessible)]

    for child in children(window):
        learn(child)
    last_event = [time.monotonic()]
    done = [False]

    def on_state(event):
        entry = cache.get(event.source.path)
        if entry is None:
            return
        last_event[0] = time.monotonic()
        state = event.type.split(":")[2] if event.type.count(":") >= 2 else ""
        if event.detail1:
            entry[2].add(state)
        else:
            entry[2].discard(state)

    def on_children(event):
        if event.source.path != window.path:
            return
        last_event[0] = time.monotonic()
        child = event.any_data
        if child is None:
            return
        if event.type.endswith(":add"):
            learn(child)
        else:
            cache.pop(child.path, None)

    def trigger():
        subprocess.run(command, check=False)
        done[0] = True
        last_event[0] = time.monotonic()
        return False

    def settled():
        # The events of a switch come together; a second and a half without one, and the
        # client holds what it will hold.
        if done[0] and time.monotonic() - last_event[0] > 1.5:
            pyatspi.Registry.stop()
            return False
        return True

    def give_up():
        pyatspi.Registry.stop()
        return False

    pyatspi.Registry.registerEventListener(on_state, "object:state-changed")
    pyatspi.Registry.registerEventListener(on_children, "object:children-changed")
    # The program learns of a new listener over the bus; give it a moment.
    GLib.timeout_add(700, trigger)
    GLib.timeout_add(100, settled)
    GLib.timeout_add(20000, give_up)
    pyatspi.Registry.start()
    pyatspi.Registry.deregisterEventListener(on_state, "object:state-changed")
    pyatspi.Registry.deregisterEventListener(on_children, "object:children-changed")
    if not done[0]:
        return 1
    window.clear_cache()
    fresh = {child.path: state_names(child) for child in children(window)}
    for path, (role, name, states) in cache.items():
        print("%s|%s|%s|%s" % (role, name, described(states),
                               described(fresh[path]) if path in fresh else "gone"))
    return 0


def find(accessible, role):
    """The first object of ROLE under ACCESSIBLE, depth first."""
    for child in children(accessible):
        if child is None:
            continue
        if child.getRole() == role:
            return child
        found = find(child, role)
        if found is not None:
            return found
    return None


def log_text():
    for app in applications():
        for window in children(app):
            if window is not None and window.name == "Log":
                found = find(window, pyatspi.ROLE_TEXT)
                if found is not None:
                    return found
    return None


def lines(caret, command):
    """What a screen reader hears of the Log's text while COMMAND adds lines to it."""
    log = log_text()
    if log is None:
        return 1
    text = log.queryText()
    if caret != "-":
        text.setCaretOffset(text.characterCount if caret == "end" else int(caret))
    heard = []
    last_event = [time.monotonic()]
    done = [False]

    def on_text(event):
        if event.source.path != log.path:
            return
        last_event[0] = time.monotonic()
        if event.type.startswith("object:text-changed:insert"):
            heard.append(("insert", event.detail1, event.detail2, str(event.any_data)))
        elif event.type.startswith("object:text-caret-moved"):
            heard.append(("caret", event.detail1))

    def trigger():
        heard.clear()
        print("before|%d" % text.characterCount)
        subprocess.run(command, check=False)
        done[0] = True
        last_event[0] = time.monotonic()
        return False

    def settled():
        inserted = any(one[0] == "insert" for one in heard)
        if done[0] and inserted and time.monotonic() - last_event[0] > 1.5:
            pyatspi.Registry.stop()
            return False
        return True

    def give_up():
        pyatspi.Registry.stop()
        return False

    kinds = ["object:text-changed:insert", "object:text-caret-moved"]
    for kind in kinds:
        pyatspi.Registry.registerEventListener(on_text, kind)
    # The program learns of a new listener over the bus; give it a moment.
    GLib.timeout_add(700, trigger)
    GLib.timeout_add(100, settled)
    GLib.timeout_add(20000, give_up)
    pyatspi.Registry.start()
    for kind in kinds:
        pyatspi.Registry.deregisterEventListener(on_text, kind)
    if not done[0]:
        return 1
    for one in heard:
        if one[0] == "insert":
            _, offset, length, inserted = one
            now = text.getText(offset, offset + length)
            message = inserted[inserted.find(" : "):] if " : " in inserted else inserted
            print("insert|%d|%s|%s" % (offset, "same" if now == inserted else "differs",
                                       message.replace("\n", "\\n")))
        else:
            print("caret|%d" % one[1])
    print("after|%d|%d" % (text.caretOffset, text.characterCount))
    return 0


def main(argv):
    try:
        if argv[1:] == ["tree"]:
            return tree()
        if argv[1:] == ["window"]:
            return window_box()
        if len(argv) == 3 and argv[1] == "press":
            return press(argv[2])
        if len(argv) >= 3 and argv[1] == "focus":
            return focus(argv[2:])
        if len(argv) >= 3 and argv[1] == "held":
            return held(argv[2:])
        if len(argv) >= 4 and argv[1] == "lines":
            return lines(argv[2], argv[3:])
        if len(argv) >= 3 and argv[1] == "names":
            return names(argv[2:])
    except Exception as error:  # a bus not up yet, an object gone: not there yet
        print(error, file=sys.stderr)
        return 1
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
