#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The Quarvel developers
# SPDX-License-Identifier: GPL-3.0-or-later

"""Round trips on the X display ($DISPLAY) that show that a program has handled everything
the X server sent it before: an X client handles its events in the order they come, so its
answer to a later request comes only once it has handled what came earlier.
  answered.py client WINDOW [PAUSE_MS...]
      The program that owns WINDOW answers a ping (EWMH _NET_WM_PING): it sends the message
      back to the root window, where this hears it. After each answer, once PAUSE_MS have
      passed, it is pinged again, and so for each PAUSE_MS.
  answered.py wm
      The window manager has handled a request made after everything before: a window of this
      script's, never mapped, asks to move. The window manager, which takes such requests over
      (SubstructureRedirect on the root), passes the move on for a window it does not manage,
      and the move is heard (ConfigureNotify). With no window manager the server moves it.
Exits 0 once answered, 1 when an answer has not come within 30 s. Xlib through ctypes: Debian's
Python has no X library of its own.
"""
import ctypes
import os
import select
import sys
import time

BOUND_S = 30
CONFIGURE_NOTIFY, CLIENT_MESSAGE = 22, 33
STRUCTURE_NOTIFY, SUBSTRUCTURE_NOTIFY = 1 << 17, 1 << 19
CW_X, CW_Y = 1 << 0, 1 << 1

c_ulong, c_long, c_int, c_uint, c_void_p = (ctypes.c_ulong, ctypes.c_long, ctypes.c_int,
                                            ctypes.c_uint, ctypes.c_void_p)


class ClientMessageEvent(ctypes.Structure):
    _fields_ = [("type", c_int), ("serial", c_ulong), ("send_event", c_int),
                ("display", c_void_p), ("window", c_ulong), ("message_type", c_ulong),
                ("format", c_int), ("data", c_long * 5)]


class ConfigureEvent(ctypes.Structure):
    _fields_ = [("type", c_int), ("serial", c_ulong), ("send_event", c_int),
                ("display", c_void_p), ("event", c_ulong), ("window", c_ulong),
                ("x", c_int), ("y", c_int), ("width", c_int), ("height", c_int),
                ("border_width", c_int), ("above", c_ulong), ("override_redirect", c_int)]


class Event(ctypes.Union):
    _fields_ = [("type", c_int), ("xclient", ClientMessageEvent),
                ("xconfigure", ConfigureEvent), ("pad", c_long * 24)]


class WindowChanges(ctypes.Structure):
    _fields_ = [("x", c_int), ("y", c_int), ("width", c_int), ("height", c_int),
                ("border_width", c_int), ("sibling", c_ulong), ("stack_mode", c_int)]


x = ctypes.CDLL("libX11.so.6")
x.XOpenDisplay.restype = c_void_p
x.XOpenDisplay.argtypes = [ctypes.c_char_p]
x.XDefaultRootWindow.restype = c_ulong
x.XDefaultRootWindow.argtypes = [c_void_p]
x.XInternAtom.restype = c_ulong
x.XInternAtom.argtypes = [c_void_p, ctypes.c_char_p, c_int]
x.XSelectInput.argtypes = [c_void_p, c_ulong, c_long]
x.XSendEvent.argtypes = [c_void_p, c_ulong, c_int, c_long, ctypes.POINTER(Event)]
x.XCreateSimpleWindow.restype = c_ulong
x.XCreateSimpleWindow.argtypes = [c_void_p, c_ulong, c_int, c_int, c_uint, c_uint, c_uint,
                                  c_ulong, c_ulong]
x.XConfigureWindow.argtypes = [c_void_p, c_ulong, c_uint, ctypes.POINTER(WindowChanges)]
x.XFlush.argtypes = [c_void_p]
x.XPending.argtypes = [c_void_p]
x.XNextEvent.argtypes = [c_void_p, ctypes.POINTER(Event)]
x.XConnectionNumber.argtypes = [c_void_p]

display = x.XOpenDisplay(None)
if not display:
    sys.exit("answered.py: the X display cannot be opened")
root = x.XDefaultRootWindow(display)


def wait_for(answer):
    """Reads events until answer(event) holds; False once the bound has passed."""
    deadline = time.monotonic() + BOUND_S
    event = Event()
    while True:
        while x.XPending(display):
            x.XNextEvent(display, ctypes.byref(event))
            if answer(event):
                return True
        left = deadline - time.monotonic()
        if left <= 0:
            return False
        select.select([x.XConnectionNumber(display)], [], [], left)


def ping(window, token):
    protocols = x.XInternAtom(display, b"WM_PROTOCOLS", False)
    name = x.XInternAtom(display, b"_NET_WM_PING", False)
    event = Event()
    event.xclient.type = CLIENT_MESSAGE
    event.xclient.window = window
    event.xclient.message_type = protocols
    event.xclient.format = 32
    event.xclient.data[0], event.xclient.data[1], event.xclient.data[2] = name, token, window
    # No event mask: the message goes to the window's owner alone.
    x.XSendEvent(display, window, False, 0, ctypes.byref(event))
    x.XFlush(display)
    return wait_for(lambda e: e.type == CLIENT_MESSAGE and e.xclient.window == root and
                    e.xclient.message_type == protocols and e.xclient.data[0] == name and
                    e.xclient.data[1] == token)


def client(window, pauses):
    # Heard before the first ping goes, since the server handles this script's requests in
    # order. EWMH has the answer go to the root's substructure, Qt sends it to its structure.
    x.XSelectInput(display, root, STRUCTURE_NOTIFY | SUBSTRUCTURE_NOTIFY)
    token = (os.getpid() << 8) & 0x7FFFFFFF
    if not ping(window, token):
        return False
    for pause in pauses:
        time.sleep(pause / 1000)
        token += 1
        if not ping(window, token):
            return False
    return True


def wm():
    window = x.XCreateSimpleWindow(display, root, 0, 0, 1, 1, 0, 0, 0)
    x.XSelectInput(display, window, STRUCTURE_NOTIFY)
    changes = WindowChanges()
    changes.x, changes.y = 1, 1
    x.XConfigureWindow(display, window, CW_X | CW_Y, ctypes.byref(changes))
    x.XFlush(display)
    return wait_for(lambda e: e.type == CONFIGURE_NOTIFY and e.xconfigure.window == window)


if len(sys.argv) >= 3 and sys.argv[1] == "client":
    sys.exit(0 if client(int(sys.argv[2], 0), [int(p) for p in sys.argv[3:]]) else 1)
if len(sys.argv) == 2 and sys.argv[1] == "wm":
    sys.exit(0 if wm() else 1)
sys.exit(__doc__)
