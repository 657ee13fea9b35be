// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

namespace testing {

// A small file system of its own (tmpfs) that can be filled to the last byte, to see what a
// full disk does to a write, or mounted again read-only. It is mounted in a mount namespace
// of the test process's own, so that no other process on the machine sees it, and a test
// that crashes leaves no mount behind. Mounting needs root (or a user namespace that allows
// it); a test that cannot mount skips with the reason in why().
class FullDisk {
public:
    FullDisk() {
        if (!m_base.isValid()) {
            m_why = QStringLiteral("no temporary folder");
            return;
        }
        if (!ownMounts()) {
            m_why = QStringLiteral("no mount namespace of its own can be made here (%1); run "
                                   "the tests as root")
                        .arg(QString::fromLocal8Bit(std::strerror(errno)));
            return;
        }
        const QByteArray where = QFile::encodeName(path());
        if (::mount("tmpfs", where.constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                    "size=256k,mode=0700") != 0) {
            m_why = QStringLiteral("a tmpfs cannot be mounted here (%1); run the tests as root")
                        .arg(QString::fromLocal8Bit(std::strerror(errno)));
            return;
        }
        m_mounted = true;
    }
    ~FullDisk() {
        if (m_mounted)
            ::umount2(QFile::encodeName(path()).constData(), MNT_DETACH);
    }
    // The process's mounts apart from everyone else's, once: a mount namespace of its own
    // whose mounts reach no other. A new mount namespace belongs to the thread that makes
    // it and to the threads that thread starts later, so it is made before main (below),
    // while the process has only the one thread.
    static bool ownMounts() {
        static const bool own = ::unshare(CLONE_NEWNS) == 0 &&
                                ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
        return own;
    }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

    bool mounted() const { return m_mounted; }
    QString why() const { return m_why; }
    QString path() const { return m_base.path(); }
    QString filePath(const QString& name) const { return m_base.filePath(name); }

    // Takes every free byte with one filler file; true once a write finds no room.
    bool fill() {
        const int fd = ::open(QFile::encodeName(filePath(".filler")).constData(),
                              O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        if (fd < 0)
            return false;
        const QByteArray block(4096, 'x');
        bool full = false;
        for (int i = 0; i < 1024 && !full; ++i)
            full = ::write(fd, block.constData(), block.size()) < 0 && errno == ENOSPC;
        // Fill the last part of a page too, a byte at a time.
        while (full && ::write(fd, "x", 1) == 1) {
        }
        ::close(fd);
        return full;
    }
    // Frees what fill() took.
    void makeRoom() { QFile::remove(filePath(".filler")); }
    // Mounts the file system again read-only, as a home on a read-only medium or a disk the
    // system turned read-only after errors; true once it is.
    bool makeReadOnly() {
        return m_mounted && ::mount(nullptr, QFile::encodeName(path()).constData(), nullptr,
                                    MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV, nullptr) == 0;
    }

    // The names in `folder` other than the filler: a write must leave no temporary file.
    static QStringList namesIn(const QString& folder) {
        QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot |
                                                   QDir::Hidden | QDir::System);
        names.removeAll(QStringLiteral(".filler"));
        return names;
    }

private:
    QTemporaryDir m_base;
    QString m_why;
    bool m_mounted = false;
};

inline const bool ownMountsBeforeMain = FullDisk::ownMounts();

} // namespace testing
