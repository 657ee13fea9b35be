// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "SingleInstance.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "log/Journal.h"

namespace quarvel {

namespace {

const QByteArray kComeForward = "come forward\n";
const QByteArray kDone = "done\n";
// How long a later start waits for the running ticker: long enough for one that has just
// taken the lock to start listening, short enough that a hung one does not hold it up.
constexpr int kAskMs = 3000;
// How long a later start waits for a ticker that runs another program to end: its quit waits
// for a running check, which ends within 25 seconds.
constexpr int kEndMs = 40000;

// The process at the other end of `socket`: for a connection to a server, the one that
// listened. Its uid is -1 when it cannot be told.
ucred peerOf(const QLocalSocket* socket) {
    ucred peer{0, uid_t(-1), gid_t(-1)};
    socklen_t size = sizeof peer;
    if (getsockopt(static_cast<int>(socket->socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &peer,
                   &size) != 0)
        return {0, uid_t(-1), gid_t(-1)};
    return peer;
}

// Whether the process at the other end of `socket` runs as this user.
bool sameUser(const QLocalSocket* socket) {
    return peerOf(socket).uid == geteuid();
}

// Whether the other end of `socket` has not gone.
bool stillThere(const QLocalSocket& socket) {
    pollfd watched{static_cast<int>(socket.socketDescriptor()), POLLRDHUP, 0};
    return ::poll(&watched, 1, 0) == 0;
}

// A descriptor of process `pid`, and a signal sent through one. Called through syscall():
// the C library's wrappers are missing from some releases' headers for C++.
int openProcess(pid_t pid) {
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
}
bool signalProcess(int process, int signal) {
    return ::syscall(SYS_pidfd_send_signal, process, signal, nullptr, 0) == 0;
}

QString programPath(pid_t pid) {
    return QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid));
}

} // namespace

SingleInstance::SingleInstance(QString folder, QString key, QObject* parent)
    : QObject(parent), m_folder(std::move(folder)), m_key(std::move(key)) {}

SingleInstance::~SingleInstance() {
    if (m_server) {
        m_server->close(); // removes the socket file
        delete m_server;
    }
    if (m_lockFd >= 0)
        ::close(m_lockFd); // the lock goes with the descriptor; the file stays for the next
}

QString SingleInstance::lockPath() const {
    return m_folder + QStringLiteral("/quarvel-") + m_key + QStringLiteral(".lock");
}

QString SingleInstance::socketPath() const {
    return m_folder + QStringLiteral("/quarvel-") + m_key + QStringLiteral(".socket");
}

QString SingleInstance::runtimeFolder(QString* why) {
    const uid_t uid = ::geteuid();
    QString user = QString::number(uid);
    if (const passwd* entry = ::getpwuid(uid); entry && entry->pw_name)
        user = QString::fromLocal8Bit(entry->pw_name);
    return runtimeFolder(qEnvironmentVariable("XDG_RUNTIME_DIR"),
                         QStringLiteral("/run/user/%1").arg(uid),
                         QDir::tempPath() + QStringLiteral("/runtime-") + user, why);
}

QString SingleInstance::runtimeFolder(const QString& variable, const QString& loginFolder,
                                      const QString& standIn, QString* why) {
    // A relative value is no value, by the XDG base directory rules.
    if (!variable.isEmpty() && !QDir::isRelativePath(variable))
        return QDir::cleanPath(variable);
    if (privateFolder(loginFolder, false))
        return loginFolder;
    QString problem;
    if (privateFolder(standIn, true, &problem))
        return standIn;
    if (why)
        *why = QStringLiteral("XDG_RUNTIME_DIR is not set, and %1").arg(problem);
    return {};
}

bool SingleInstance::privateFolder(const QString& path, bool make, QString* why) {
    const auto unfit = [why, &path](const QString& reason) {
        if (why)
            *why = QStringLiteral("%1 %2").arg(path, reason);
        return false;
    };
    const QByteArray name = QFile::encodeName(path);
    struct stat info {};
    if (::lstat(name.constData(), &info) != 0) {
        if (errno != ENOENT || !make)
            return unfit(QStringLiteral("cannot be examined: %1")
                             .arg(QString::fromLocal8Bit(std::strerror(errno))));
        if (::mkdir(name.constData(), 0700) != 0 && errno != EEXIST)
            return unfit(QStringLiteral("cannot be made: %1")
                             .arg(QString::fromLocal8Bit(std::strerror(errno))));
        if (::lstat(name.constData(), &info) != 0)
            return unfit(QStringLiteral("cannot be examined: %1")
                             .arg(QString::fromLocal8Bit(std::strerror(errno))));
    }
    if (!S_ISDIR(info.st_mode))
        return unfit(QStringLiteral("is not a folder"));
    if (info.st_uid != ::geteuid())
        return unfit(QStringLiteral("belongs to another user"));
    if ((info.st_mode & 077) != 0) {
        // Only the owner can change the mode; a folder that is the user's own is closed to
        // others, as Qt does with its stand-in, and then checked again.
        if (!make || ::chmod(name.constData(), 0700) != 0 ||
            ::lstat(name.constData(), &info) != 0 || (info.st_mode & 077) != 0 ||
            !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid())
            return unfit(QStringLiteral("is open to other users"));
    }
    return true;
}

QString SingleInstance::keyFor(const QString& platform, const QString& display) {
    QString name = display;
    // An X display names a screen after its number (":0.1"): the screens of one display
    // are one desktop. (No regular expression: the ticker does without PCRE2.)
    const qsizetype colon = name.lastIndexOf(u':');
    const qsizetype dot = name.lastIndexOf(u'.');
    if (colon >= 0 && dot > colon + 1) {
        bool digits = dot + 1 < name.size();
        for (qsizetype i = colon + 1; i < name.size() && digits; ++i)
            digits = i == dot || name[i].isDigit();
        if (digits)
            name.truncate(dot);
    }
    QString key = platform;
    if (!name.isEmpty())
        key += u'-' + name;
    for (QChar& c : key) {
        const bool asciiLetterOrDigit = c.unicode() < 0x80 && c.isLetterOrNumber();
        if (!asciiLetterOrDigit && c != u'-' && c != u'.')
            c = u'_';
    }
    return key;
}

std::optional<SingleInstance::ProgramFile> SingleInstance::programOf(pid_t pid) {
    struct stat file {};
    if (::stat(QByteArray("/proc/" + QByteArray::number(pid) + "/exe").constData(), &file) != 0)
        return std::nullopt;
    return ProgramFile{file.st_dev, file.st_ino};
}

std::optional<SingleInstance::ProgramFile> SingleInstance::ownProgram() {
    return programOf(::getpid());
}

SingleInstance::Handover SingleInstance::handOver(uid_t runningUser,
                                                  const std::optional<ProgramFile>& running,
                                                  const std::optional<ProgramFile>& own) {
    if (runningUser != ::geteuid() || !running || !own || *running == *own)
        return Handover::ComeForward;
    return Handover::TakeOver;
}

SingleInstance::Claim SingleInstance::claim(QString* why) {
    const auto unguarded = [why](const QString& reason) {
        if (why)
            *why = reason;
        return Claim::Unguarded;
    };
    if (m_folder.isEmpty() || !QDir(m_folder).exists())
        return unguarded(QStringLiteral("there is no runtime folder for the lock"));
    const QByteArray path = QFile::encodeName(lockPath());
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return unguarded(QStringLiteral("the lock %1 cannot be opened: %2")
                             .arg(lockPath(), QString::fromLocal8Bit(std::strerror(errno))));
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        if (error != EWOULDBLOCK)
            return unguarded(QStringLiteral("the lock %1 cannot be taken: %2")
                                 .arg(lockPath(), QString::fromLocal8Bit(std::strerror(error))));
        QString told;
        if (!reachRunning(socketPath(), &told)) {
            if (why)
                *why = told;
            return Claim::AnotherRuns;
        }
        // The one before has ended; its lock goes as its process does.
        const QDeadlineTimer deadline(kAskMs);
        int taken = -1;
        while (taken < 0 && !deadline.hasExpired()) {
            taken = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
            if (taken >= 0 && ::flock(taken, LOCK_EX | LOCK_NB) != 0) {
                ::close(taken);
                taken = -1;
                QThread::msleep(20);
            }
        }
        if (taken < 0)
            return unguarded(QStringLiteral("%1, but the lock %2 was taken again meanwhile")
                                 .arg(told, lockPath()));
        if (why)
            *why = told;
        m_lockFd = taken;
        listen();
        return Claim::TookOver;
    }
    m_lockFd = fd;
    listen();
    return Claim::First;
}

void SingleInstance::listen() {
    // Holding the lock, any socket file there is a killed ticker's: take its place.
    QLocalServer::removeServer(socketPath());
    m_server = new QLocalServer;
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(socketPath())) {
        // Still the one ticker; only a later start cannot bring this one forward.
        journal::say(journal::desktop(),
                     QStringLiteral("quarvel: a later start cannot reach this one: %1")
                         .arg(m_server->errorString()),
                     QtWarningMsg);
        return;
    }
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = m_server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] { answer(socket); });
            if (socket->bytesAvailable() > 0)
                answer(socket);
        }
    });
}

void SingleInstance::answer(QLocalSocket* socket) {
    if (!socket->canReadLine()) {
        if (socket->bytesAvailable() > 64)
            socket->abort();
        return;
    }
    const QByteArray request = socket->readLine(64);
    if (request == kComeForward && sameUser(socket)) {
        socket->write(kDone);
        socket->flush();
        emit comeForwardAsked();
    }
    socket->disconnectFromServer();
}

bool SingleInstance::reachRunning(const QString& socketPath, QString* why) {
    // The running ticker may have taken the lock a moment ago and not listen yet.
    const QDeadlineTimer deadline(kAskMs);
    while (!deadline.hasExpired()) {
        QLocalSocket socket;
        socket.connectToServer(socketPath);
        if (!socket.waitForConnected(int(deadline.remainingTime()))) {
            QThread::msleep(50);
            continue;
        }
        const ucred running = peerOf(&socket);
        if (running.pid > 0 &&
            handOver(running.uid, programOf(running.pid), ownProgram()) == Handover::TakeOver) {
            const QString before = programPath(running.pid);
            // The number named the ticker when it started listening. A descriptor of the
            // process, opened while the ticker is still at the other end of the socket, is
            // that process and no later one given the same number.
            const int process = openProcess(running.pid);
            if (process >= 0 && stillThere(socket) && signalProcess(process, SIGTERM)) {
                socket.abort();
                pollfd ended{process, POLLIN, 0};
                const bool gone = ::poll(&ended, 1, kEndMs) == 1;
                ::close(process);
                if (gone) {
                    *why = QStringLiteral("the ticker that ran (process %1) ran another program "
                                          "file (%2); it ended, and this one takes its place")
                               .arg(running.pid)
                               .arg(before);
                    return true;
                }
                *why = QStringLiteral("the ticker that runs (process %1) runs another program "
                                      "file, %2, and did not end within %3 seconds of being "
                                      "asked; it stays the one")
                           .arg(running.pid)
                           .arg(before)
                           .arg(kEndMs / 1000);
                return false;
            }
            if (process >= 0)
                ::close(process);
        }
        socket.write(kComeForward);
        if (socket.waitForBytesWritten(int(deadline.remainingTime())))
            socket.waitForReadyRead(int(deadline.remainingTime()));
        return false;
    }
    return false;
}

} // namespace quarvel
