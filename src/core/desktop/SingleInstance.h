// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QObject>
#include <QString>

#include <optional>
#include <sys/types.h>

class QLocalServer;
class QLocalSocket;

namespace quarvel {

// One ticker per user and display. A menu entry and an autostart entry both start the
// program, and a second copy would stand exactly on top of the first, checking twice as
// often. The first start holds a lock (flock, so that a killed ticker's lock goes with it)
// and listens on a local socket beside it; a later start finds the lock taken, asks the
// running ticker over that socket to come forward, and ends without touching any file.
// A running ticker of the same user whose program file is not the later start's (a package
// upgrade replaced it, and it runs on with the old program and its built-in address) is
// asked to end instead, the way the session ends it (SIGTERM: a running check finishes
// first), and the later start takes its place.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Claim {
        First,       // this process is the one; comeForwardAsked() tells of later starts
        AnotherRuns, // another process is the one; it was asked to come forward
        Unguarded,   // the lock could not be taken or made: run without the guard
        TookOver,    // the one before ran another program file; it ended, this is the one
    };

    // A program file as the kernel knows it, whatever its path names now.
    struct ProgramFile {
        dev_t device = 0;
        ino_t inode = 0;
        bool operator==(const ProgramFile&) const = default;
    };
    // The file process `pid` runs (/proc/PID/exe, which an upgrade leaves on the old file);
    // none when it cannot be read.
    static std::optional<ProgramFile> programOf(pid_t pid);
    static std::optional<ProgramFile> ownProgram();

    enum class Handover {
        ComeForward, // the running ticker is asked to come forward; this start ends
        TakeOver,    // the running ticker is asked to end; this start takes its place
    };
    // What a later start does with the running ticker of its display: one of this user's
    // that runs another program file than this start is ended; any other (the same file, one
    // whose file cannot be told, another user's) comes forward and is never touched.
    static Handover handOver(uid_t runningUser, const std::optional<ProgramFile>& running,
                             const std::optional<ProgramFile>& own);

    // `folder`: a folder only the user can enter (the user's runtime folder); `key` names
    // the display, in characters fit for a file name.
    SingleInstance(QString folder, QString key, QObject* parent = nullptr);
    ~SingleInstance() override;

    // Takes the lock, or asks the process that holds it to come forward or, where it runs
    // another program file, to end, and then takes it. `why` tells, for Unguarded, what went
    // wrong; for TookOver, what ran before; for AnotherRuns, why a ticker that ran another
    // program is still the one.
    Claim claim(QString* why = nullptr);

    QString lockPath() const;
    QString socketPath() const;

    // The user's runtime folder. $XDG_RUNTIME_DIR when it is set. Without it (a start from
    // `su -`, ssh or an old display manager), the login's runtime folder /run/user/UID when
    // it is there and the user's alone, which is what the variable names in a login
    // session, so that both starts meet at one lock; else a private folder of the user's
    // own in the temporary folder, runtime-USER (where Qt keeps its own stand-in), made
    // when missing. Empty, with the reason in `why`, when no folder fit for the lock is
    // there.
    static QString runtimeFolder(QString* why = nullptr);
    // The same, from what it depends on: the variable's value, the login's runtime folder
    // and the private stand-in.
    static QString runtimeFolder(const QString& variable, const QString& loginFolder,
                                 const QString& standIn, QString* why = nullptr);
    // Whether `path` is a folder of this user's alone: a folder, not a link to one, owned
    // by the user, that no one else may enter. With `make`, a missing folder is made so,
    // and one of the user's own that others may enter is closed to them.
    static bool privateFolder(const QString& path, bool make, QString* why = nullptr);
    // A display name made fit for a file name; ":0" and ":0.0" are one display.
    static QString keyFor(const QString& platform, const QString& display);

signals:
    void comeForwardAsked();

private:
    void listen();
    void answer(QLocalSocket* socket);
    // Asks the running ticker to come forward, or ends it where it runs another program
    // file: true when it ended.
    static bool reachRunning(const QString& socketPath, QString* why);

    QString m_folder;
    QString m_key;
    int m_lockFd = -1;
    QLocalServer* m_server = nullptr;
};

} // namespace quarvel
