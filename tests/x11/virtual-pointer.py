#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The Quarvel developers
# SPDX-License-Identifier: GPL-3.0-or-later

"""A pointer for a wlroots compositor that has none (a headless back end), held for as long
as commands come: "move X Y" (absolute, on an output of WIDTH x HEIGHT), "press", "release"
(the left button), one a line on standard input. Speaks the Wayland wire protocol itself
(wl_registry, zwlr_virtual_pointer_manager_v1): the device stays on the seat until standard
input ends, where a pointer made and dropped for each command would leave the seat without
one between commands. Answers each command with "ok" once the compositor has taken it.
  virtual-pointer.py WIDTH HEIGHT    (WAYLAND_DISPLAY names the compositor's socket)
"""
import os
import socket
import struct
import sys
import time

BTN_LEFT = 0x110
DISPLAY, REGISTRY, CALLBACK, MANAGER, POINTER = 1, 2, 3, 4, 5


def message(obj, opcode, payload=b""):
    return struct.pack("<II", obj, ((8 + len(payload)) << 16) | opcode) + payload


def string(text):
    data = text.encode() + b"\0"
    return struct.pack("<I", len(data)) + data + b"\0" * (-len(data) % 4)


class Connection:
    def __init__(self):
        name = os.environ.get("WAYLAND_DISPLAY", "wayland-0")
        if not name.startswith("/"):
            name = os.path.join(os.environ["XDG_RUNTIME_DIR"], name)
        self.sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.sock.connect(name)
        self.buffer = b""
        self.next_callback = CALLBACK

    def send(self, data):
        self.sock.sendall(data)

    def events(self):
        """Reads the events that have come, as (object, opcode, payload)."""
        while True:
            while len(self.buffer) >= 8:
                obj, word = struct.unpack_from("<II", self.buffer)
                size = word >> 16
                if len(self.buffer) < size:
                    break
                payload = self.buffer[8:size]
                self.buffer = self.buffer[size:]
                yield obj, word & 0xFFFF, payload
            chunk = self.sock.recv(65536)
            if not chunk:
                raise SystemExit("virtual-pointer.py: the compositor closed the connection")
            self.buffer += chunk

    def roundtrip(self, on_event=None):
        """Waits until the compositor has handled every request sent so far."""
        callback = self.next_callback
        self.send(message(DISPLAY, 0, struct.pack("<I", callback)))  # wl_display.sync
        for obj, opcode, payload in self.events():
            if obj == DISPLAY and opcode == 0:  # wl_display.error
                _, code = struct.unpack_from("<II", payload)
                raise SystemExit(f"virtual-pointer.py: protocol error {code}")
            if obj == callback and opcode == 0:  # wl_callback.done
                return
            if on_event:
                on_event(obj, opcode, payload)


def main():
    width, height = int(sys.argv[1]), int(sys.argv[2])
    wl = Connection()
    wl.send(message(DISPLAY, 1, struct.pack("<I", REGISTRY)))  # wl_display.get_registry
    manager = {}

    def on_global(obj, opcode, payload):
        if obj == REGISTRY and opcode == 0:  # wl_registry.global
            name, length = struct.unpack_from("<II", payload)
            interface = payload[8:8 + length - 1].decode()
            version = struct.unpack_from("<I", payload, 8 + length + (-length % 4))[0]
            if interface == "zwlr_virtual_pointer_manager_v1":
                manager.update(name=name, version=version)

    wl.roundtrip(on_global)
    # The callback object went with its done event; ids are not reused before then.
    wl.next_callback = POINTER + 1
    if not manager:
        raise SystemExit("virtual-pointer.py: the compositor offers no virtual pointers")
    wl.send(message(REGISTRY, 0, struct.pack("<I", manager["name"]) +
                    string("zwlr_virtual_pointer_manager_v1") +
                    struct.pack("<II", 1, MANAGER)))  # wl_registry.bind, version 1
    # create_virtual_pointer on the default seat (a null seat)
    wl.send(message(MANAGER, 0, struct.pack("<II", 0, POINTER)))
    wl.roundtrip()
    start = time.monotonic()

    def now():
        return int((time.monotonic() - start) * 1000) & 0xFFFFFFFF

    frame = message(POINTER, 4)
    for line in sys.stdin:
        words = line.split()
        if not words:
            continue
        if words[0] == "move" and len(words) == 3:
            x, y = int(words[1]), int(words[2])
            wl.send(message(POINTER, 1, struct.pack("<IIIII", now(), x, y, width, height)) + frame)
        elif words[0] in ("press", "release"):
            state = 1 if words[0] == "press" else 0
            wl.send(message(POINTER, 2, struct.pack("<III", now(), BTN_LEFT, state)) + frame)
        else:
            raise SystemExit(f"virtual-pointer.py: unknown command: {line.strip()}")
        wl.next_callback += 1
        wl.roundtrip()
        print("ok", flush=True)


if __name__ == "__main__":
    main()
