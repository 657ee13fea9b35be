#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The Quarvel developers
# SPDX-License-Identifier: GPL-3.0-or-later

"""The source tree's rooms keep to their order.

src/app uses src/ui, which uses src/core, never the other way; inside src/core and src/ui
each folder is a room, and no two rooms use each other, directly or round about. A room
uses another when one of its files includes a header of the other. Prints each circle or
backward include with the files that make it, and exits 1 if there is any.

Usage: rooms.py SOURCE_DIR (the project's src folder)
"""
import os
import re
import sys

LAYERS = ["core", "ui", "app"]  # each may use the ones before it


def main(src):
    headers = {}  # "room/Name.h" and "Name.h" (within its room) -> room
    files = []
    for layer in LAYERS:
        for folder, _, names in os.walk(os.path.join(src, layer)):
            for name in names:
                path = os.path.join(folder, name)
                room = os.path.relpath(folder, src)  # "core/net", or "app"
                files.append((path, room))
                if name.endswith(".h"):
                    headers[os.path.relpath(path, os.path.join(src, layer))] = room
    uses = {}
    for path, room in files:
        with open(path, encoding="utf-8") as text:
            for included in re.findall(r'^#include "([^"]+)"', text.read(), re.M):
                local = os.path.relpath(os.path.join(os.path.dirname(path), included),
                                        os.path.join(src, room.split("/")[0]))
                other = headers.get(included) or headers.get(local)
                if other and other != room:
                    uses.setdefault(room, {}).setdefault(other, []).append(
                        f"{os.path.relpath(path, src)} -> {included}")
    faults = []
    for room, others in uses.items():
        for other, why in others.items():
            if LAYERS.index(other.split("/")[0]) > LAYERS.index(room.split("/")[0]):
                faults.append(f"{room} uses {other}, a later layer: {why[0]}")
    # A circle: a room that reaches itself again through the rooms it uses.
    for start in sorted(uses):
        path, seen = [start], set()

        def walk(room):
            for other in sorted(uses.get(room, {})):
                if other == start:
                    faults.append("circle: " + " -> ".join(path + [start]) + " (" +
                                  uses[room][start][0] + ")")
                    return True
                if other not in seen:
                    seen.add(other)
                    path.append(other)
                    if walk(other):
                        return True
                    path.pop()
            return False

        walk(start)
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
