#pragma once

// sway's command channel, the i3-compatible IPC on the local socket that SWAYSOCK names.
// Every message, both ways, is the six bytes "i3-ipc", then the payload's length and the
// message type as 32-bit integers in the machine's own byte order, then the payload. A
// command is type 0 (RUN_COMMAND) with the command text as payload; the reply has the same
// type and a JSON array with one object per command, each with "success" true or false.
//
// Used where sway takes no place a window asks for: it centres a floating X11 window at
// every configure request, and only its own command moves it.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

namespace quarvel::sway {

inline constexpr std::uint32_t kRunCommand = 0;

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

// The command that puts the X11 window `window`'s top-left corner at (x, y) of sway's layout,
// which for an X11 window is its place on the X11 root at scale 1.
QByteArray moveCommand(std::uint32_t window, int x, int y);

// Sends `command` to the sway that listens on `socketPath` and waits for its reply, at most
// `waitMs` in all; true if sway says it carried the command out.
bool runCommand(const QString& socketPath, const QByteArray& command, int waitMs);

} // namespace quarvel::sway
