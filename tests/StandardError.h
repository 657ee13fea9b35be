// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QTemporaryDir>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

#include "TestFiles.h"

namespace testing {

// Takes over the process's standard error for as long as it lives; lines() are what was
// written to it meanwhile.
class StandardErrorCapture {
public:
    StandardErrorCapture() {
        std::fflush(stderr);
        m_saved = ::dup(STDERR_FILENO);
        m_file = ::open(QFile::encodeName(m_dir.filePath("stderr")).constData(),
                        O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        ::dup2(m_file, STDERR_FILENO);
    }
    ~StandardErrorCapture() {
        std::fflush(stderr);
        ::dup2(m_saved, STDERR_FILENO);
        ::close(m_saved);
        ::close(m_file);
    }
    // The lines the program wrote, without Qt's and the test's own notes.
    QList<QByteArray> lines() const {
        std::fflush(stderr);
        QList<QByteArray> ours;
        for (const QByteArray& line : testing::readFile(m_dir.filePath("stderr")).split('\n'))
            if (line.startsWith("quarvel: "))
                ours.append(line);
        return ours;
    }

private:
    QTemporaryDir m_dir;
    int m_saved = -1;
    int m_file = -1;
};

} // namespace testing
