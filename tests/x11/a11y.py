#!/usr/bin/python3
# SPDX-FileCopyrightText: 2026 The Quarvel developers
# SPDX-License-Identifier: GPL-3.0-or-later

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
  a11y.py names LAST COMMAND...
                          runs COMMAND and prints each new name the program's objects then
                          announce (AT-SPI object:property-change:accessible-name), as
                          role|name|the event's data, the data being the new name where it
                          is a string and "object NAME" where it is an object; stops at the
                          first that carries the string LAST, or after 40 seconds

  a11y.py announces       whether the ticker can be heard announcing: "yes" where its toolkit
                          can ask for an announcement (Qt 6.8 and later) and a client listens
                          for them (AT-SPI object:announcement), else "no", with the reason
  a11y.py role-word ROLE  the word the installed AT-SPI library gives the role ROLE (an
                          Atspi.Role name: PUSH_BUTTON, LINK), as a screen reader speaks it

A role in these lines is the test's own word for the role's AT-SPI number (ROLE_WORDS), not
the library's name for it.
Exits with 1 when the strip, the child or the menu is not there (yet)."""

import subprocess
import sys
import time

import pyatspi
from gi.repository import Atspi, GLib

APP_NAME = "Quarvel"

# The roles the tests name, by their AT-SPI numbers. The library's own name for a role is its
# wording, which changes between releases (at-spi2-core 2.56 says "button" where 2.46 said
# "push button", for the same role); these words stay.
ROLE_WORDS = {
    int(pyatspi.ROLE_CHECK_BOX): "check box",
    int(pyatspi.ROLE_DIALOG): "dialog",
    int(pyatspi.ROLE_FRAME): "frame",
    int(pyatspi.ROLE_HEADING): "heading",
    int(pyatspi.ROLE_LABEL): "label",
    int(pyatspi.ROLE_LINK): "link",
    int(pyatspi.ROLE_MENU_ITEM): "menu item",
    int(pyatspi.ROLE_POPUP_MENU): "popup menu",
    int(pyatspi.ROLE_PUSH_BUTTON): "push button",
    int(pyatspi.ROLE_TEXT): "text",
}


def role_word(role):
    """The word a screen reader speaks for ROLE: the AT-SPI library's own where it has one
    (at-spi2-core 2.56 has, 2.46 has not), else ATK's for the role of that name, which is
    what screen readers take beside a library without it."""
    if hasattr(Atspi, "role_get_localized_name"):
        return Atspi.role_get_localized_name(role)
    import gi
    gi.require_version("Atk", "1.0")
    from gi.repository import Atk
    return Atk.role_get_localized_name(Atk.role_for_name(Atspi.role_get_name(role)))


def role_of(accessible):
    """The test's word for ACCESSIBLE's role, looked up by the role's number."""
    number = int(accessible.getRole())
    return ROLE_WORDS.get(number, "role %d" % number)


def applications():
    desktop = pyatspi.Registry.getDesktop(0)
    for index in range(desktop.childCount):
        app = desktop.getChildAtIndex(index)
        if app is not None and app.name == APP_NAME:
            yield app


def children(parent):
    return [parent.getChildAtIndex(index) for index in range(parent.childCount)]


def windows_named(name):
    """The program's windows named NAME."""
    for app in applications():
        for window in children(app):
            if window is not None and window.name == name:
                yield window


def strip():
    """The ticker window: the program's window named like it that has children."""
    for window in windows_named(APP_NAME):
        if window.childCount > 0:
            return window
    return None


def showing(accessible):
    return accessible.getState().contains(pyatspi.STATE_SHOWING)


def listen(listeners, act, give_up_ms, settled=None):
    """Listens for events with LISTENERS, pairs of an event kind and its handler; runs ACT once
    the program has had a moment to learn of them; and stops when a handler stops the
    registry, when SETTLED (asked every 100 ms) says that all has been heard, or after
    GIVE_UP_MS."""
    def run():
        act()
        return False

    def poll():
        if settled():
            pyatspi.Registry.stop()
            return False
        return True

    def give_up():
        pyatspi.Registry.stop()
        return False

    for kind, handler in listeners:
        pyatspi.Registry.registerEventListener(handler, kind)
    # The program learns of a new listener over the bus; give it a moment.
    GLib.timeout_add(700, run)
    if settled is not None:
        GLib.timeout_add(100, poll)
    GLib.timeout_add(give_up_ms, give_up)
    pyatspi.Registry.start()
    for kind, handler in listeners:
        pyatspi.Registry.deregisterEventListener(handler, kind)


class Quiet:
    """When the events that a command brings are over: it has run, and a second and a half
    has gone by without one (the events of a switch come together)."""

    def __init__(self):
        self.done = False
        self.last_event = time.monotonic()

    def heard(self):
        self.last_event = time.monotonic()

    def run(self, command):
        subprocess.run(command, check=False)
        self.done = True
        self.heard()

    def over(self):
        return self.done and time.monotonic() - self.last_event > 1.5


def tree():
    window = strip()
    if window is None:
        return 1
    for child in children(window):
        box = child.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        print("%s|%s|%s|%d %d %d %d" % (role_of(child), child.name,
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
        heard.append("%s|%s|%s|%s" % (role_of(source), source.name,
                                      role_of(parent) if parent else "", items))
        pyatspi.Registry.stop()

    def act():
        if keys[0] == "--press":
            press(keys[1])
        else:
            subprocess.run(["xdotool", "key"] + keys, check=False)

    listen([("object:state-changed:focused", on_focus)], act, 8000)
    for line in heard:
        print(line)
    return 0 if heard else 1


def names(last, command):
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
        heard.append("%s|%s|%s" % (role_of(event.source), event.source.name, told))
        if data == last:
            pyatspi.Registry.stop()

    listen([("object:property-change:accessible-name", on_name)],
           lambda: subprocess.run(command, check=False), 40000)
    for line in heard:
        print(line)
    return 0 if heard else 1


def listened_events():
    """The events that clients of the accessibility bus asked its registry for, each as the
    list of its parts in lower case (the registry keeps "object:announcement" as
    "Object:Announcement:")."""
    from gi.repository import Gio
    session = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    address = session.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress",
                                None, None, Gio.DBusCallFlags.NONE, 5000, None).unpack()[0]
    bus = Gio.DBusConnection.new_for_address_sync(
        address, Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT
        | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION, None, None)
    reply = bus.call_sync("org.a11y.atspi.Registry", "/org/a11y/atspi/registry",
                          "org.a11y.atspi.Registry", "GetRegisteredEvents", None, None,
                          Gio.DBusCallFlags.NONE, 5000, None).unpack()[0]
    return [[part for part in event.lower().split(":") if part] for _client, event in reply]


def announces():
    """Whether the ticker's announcements can be heard: its toolkit asks for them from Qt 6.8
    on, and a client (a screen reader) must listen for them."""
    apps = list(applications())
    if not apps:
        return 1
    toolkit = "%s %s" % (apps[0].get_toolkit_name(), apps[0].get_toolkit_version())
    version = tuple(int(part) for part in apps[0].get_toolkit_version().split(".")[:2])
    listened = listened_events()
    if apps[0].get_toolkit_name() != "Qt" or version < (6, 8):
        print("no|%s asks for no announcement" % toolkit)
    elif not any(event == ["object", "announcement"][:len(event)] for event in listened):
        print("no|no client listens for object:announcement")
    else:
        print("yes|%s, and a client listens" % toolkit)
    return 0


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
        cache[accessible.path] = [role_of(accessible), accessible.name,
                                  state_names(accessible)]

    for child in children(window):
        learn(child)
    quiet = Quiet()

    def on_state(event):
        entry = cache.get(event.source.path)
        if entry is None:
            return
        quiet.heard()
        state = event.type.split(":")[2] if event.type.count(":") >= 2 else ""
        if event.detail1:
            entry[2].add(state)
        else:
            entry[2].discard(state)

    def on_children(event):
        if event.source.path != window.path:
            return
        quiet.heard()
        child = event.any_data
        if child is None:
            return
        if event.type.endswith(":add"):
            learn(child)
        else:
            cache.pop(child.path, None)

    # Once the events are over, the client holds what it will hold.
    listen([("object:state-changed", on_state), ("object:children-changed", on_children)],
           lambda: quiet.run(command), 20000, quiet.over)
    if not quiet.done:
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


def log_text_object():
    """The Log window's text, as an object of the accessibility bus."""
    for window in windows_named("Log"):
        found = find(window, pyatspi.ROLE_TEXT)
        if found is not None:
            return found
    return None


def lines(caret, command):
    """What a screen reader hears of the Log's text while COMMAND adds lines to it."""
    log = log_text_object()
    if log is None:
        return 1
    text = log.queryText()
    if caret != "-":
        text.setCaretOffset(text.characterCount if caret == "end" else int(caret))
    heard = []
    quiet = Quiet()

    def on_text(event):
        if event.source.path != log.path:
            return
        quiet.heard()
        if event.type.startswith("object:text-changed:insert"):
            heard.append(("insert", event.detail1, event.detail2, str(event.any_data)))
        elif event.type.startswith("object:text-caret-moved"):
            heard.append(("caret", event.detail1))

    def trigger():
        heard.clear()
        print("before|%d" % text.characterCount)
        quiet.run(command)

    def settled():
        return quiet.over() and any(one[0] == "insert" for one in heard)

    listen([("object:text-changed:insert", on_text), ("object:text-caret-moved", on_text)],
           trigger, 20000, settled)
    if not quiet.done:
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
        if len(argv) >= 4 and argv[1] == "names":
            return names(argv[2], argv[3:])
        if argv[1:] == ["announces"]:
            return announces()
        if len(argv) == 3 and argv[1] == "role-word":
            print(role_word(getattr(Atspi.Role, argv[2])))
            return 0
    except Exception as error:  # a bus not up yet, an object gone: not there yet
        print(error, file=sys.stderr)
        return 1
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
