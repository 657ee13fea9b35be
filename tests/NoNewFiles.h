// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace testing {

// Makes a folder refuse new files for as long as it lives: by its mode, or, for root, whom
// the mode does not stop, by the immutable flag. ok() is false where neither works.
class NoNewFiles {
public:
    explicit NoNewFiles(const QString& folder) : m_folder(QFile::encodeName(folder)) {
        struct stat st {};
        if (::stat(m_folder.constData(), &st) == 0)
            m_mode = st.st_mode & 07777;
        ::chmod(m_folder.constData(), 0555);
        if (canCreate()) {
            m_fd = ::open(m_folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            int flags = 0;
            if (m_fd >= 0 && ::ioctl(m_fd, FS_IOC_GETFLAGS, &flags) == 0) {
                flags |= FS_IMMUTABLE_FL;
                m_immutable = ::ioctl(m_fd, FS_IOC_SETFLAGS, &flags) == 0;
            }
        }
        m_ok = !canCreate();
    }
    ~NoNewFiles() {
        if (m_immutable) {
            int flags = 0;
            ::ioctl(m_fd, FS_IOC_GETFLAGS, &flags);
            flags &= ~FS_IMMUTABLE_FL;
            ::ioctl(m_fd, FS_IOC_SETFLAGS, &flags);
        }
        if (m_fd >= 0)
            ::close(m_fd);
        ::chmod(m_folder.constData(), m_mode);
    }
    bool ok() const { return m_ok; }

private:
    bool canCreate() const {
        const QByteArray probe = m_folder + "/probe";
        const int fd = ::open(probe.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0)
            return false;
        ::close(fd);
        ::unlink(probe.constData());
        return true;
    }

    QByteArray m_folder;
    mode_t m_mode = 0755;
    int m_fd = -1;
    bool m_immutable = false;
    bool m_ok = false;
};

} // namespace testing
