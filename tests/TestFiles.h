#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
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
inline Run runProgram(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    QDeadlineTimer deadline(30000);
    while (!process.waitForFinished(10)) {
        if (deadline.hasExpired())
            qFatal("%s did not finish", qPrintable(program));
        QCoreApplication::processEvents();
    }
    return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
}

} // namespace testing
