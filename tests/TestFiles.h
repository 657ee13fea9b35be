// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// Files and programs, the way the tests use them.
namespace testing {

// Writes `bytes` to `path`, creating its folder; the test program stops when it cannot.
inline void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

// The bytes of `path`, or "<missing>".
inline QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

struct Run {
    int code = -1;
    QByteArray out;
    QByteArray err;
};

// Runs a program to its end while this process goes on handling events, so that a test
// server in it keeps answering.
inline Run
runProgram(const QString& program, const QStringList& arguments,
           const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment()) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    if (!process.waitForStarted())
        qFatal("%s did not start: %s", qPrintable(program), qPrintable(process.errorString()));
    // The end may be noticed inside processEvents(), after which waitForFinished() answers
    // false at once; so the loop asks for the state, not for the wait's answer.
    QDeadlineTimer deadline(30000);
    while (process.state() != QProcess::NotRunning) {
        if (deadline.hasExpired())
            qFatal("%s did not finish", qPrintable(program));
        if (!process.waitForFinished(10))
            QCoreApplication::processEvents();
    }
    if (process.exitStatus() != QProcess::NormalExit)
        qFatal("%s crashed", qPrintable(program));
    return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
}

} // namespace testing
