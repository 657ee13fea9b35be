// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The command channel of sway and of i3, one protocol on a local socket: sway's is the one
// SWAYSOCK names; i3 names its own in I3SOCK for the programs it starts, and on the root
// window (I3_SOCKET_PATH) for any program of its display. Every message, both ways, is the six
// bytes "i3-ipc", then the payload's length and the message type as 32-bit integers in the
// machine's own byte order, then the payload. A command is type 0 (RUN_COMMAND) with the command
// text as payload; the reply has the same type and a JSON array with one object per command, each
// with "success" true or false.
//
// Used where the compositor takes no place a window asks for: sway centres a floating X11
// window at every configure request, and only its own command moves it; i3 keeps a
// floating window where a rule of the user's put it.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

class QObject;

namespace quarvel::sway {

inline constexpr std::uint32_t kRunCommand = 0;
// GET_TREE: an empty payload; the reply is the layout as one JSON object, each node with its
// "nodes" and "floating_nodes", a node of an X11 window with that window's id as "window".
inline constexpr std::uint32_t kGetTree = 4;

// The message of `type` with `payload`, framed as above.
QByteArray message(std::uint32_t type, const QByteArray& payload);

// The payload of the first whole message at the start of `bytes` if it is of `type`;
// nothing while it is incomplete, and nothing if it is not such a message.
struct Reply {
    bool complete = false; // false: more bytes are needed
    std::optional<QByteArray> payload;
};
Reply reply(const QByteArray& bytes, std::uint32_t type);

// Whether a RUN_COMMAND reply says that every command succeeded.
bool succeeded(const QByteArray& replyPayload);

// Whether the layout in a GET_TREE reply holds the X11 window `window`, which sway puts there
// when it maps the window.
bool treeHoldsWindow(const QByteArray& treePayload, std::uint32_t window);

// The command that puts the X11 window `window`'s top-left corner at (x, y) of sway's layout,
// which for an X11 window is its place on the X11 root at scale 1.
QByteArray moveCommand(std::uint32_t window, int x, int y);

// The socket of the command channel: SWAYSOCK's, else I3SOCK's, else the one i3 names on the
// root window (`rootNamed`, for a program that i3 did not start); empty where none is named.
QString socketPath(const QString& swaySock, const QString& i3Sock, const QByteArray& rootNamed);

// Sends `command` to the compositor that listens on `socketPath` and calls `done` once, with
// whether it says it carried the command out: when its reply is in, or with false when it
// fails or has not answered within `waitMs`. Nothing waits for the reply meanwhile; `done`
// runs on the thread of `context`, and not at all once `context` is gone.
void runCommand(const QString& socketPath, const QByteArray& command, int waitMs, QObject* context,
                std::function<void(bool)> done);

} // namespace quarvel::sway
