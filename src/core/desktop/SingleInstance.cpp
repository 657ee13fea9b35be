#include "SingleInstance.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quarvel {

namespace {

const QByteArray kComeForward = "come forward\n";
const QByteArray kDone = "done\n";
// How long a later start waits for the running ticker: long enough for one that has just
// taken the lock to start listening, short enough that a hung one does not hold it up.
constexpr int kAskMs = 3000;

// Whether the process at the other end of `socket` runs as this user.
bool sameUser(const QLocalSocket* socket) {
    ucred peer{};
    socklen_t size = sizeof peer;
    return getsockopt(static_cast<int>(socket->socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &peer,
                      &size) == 0 &&
           peer.uid == geteuid();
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
    for (QChar& c : key)
        if (!(c.isLetterOrNumber() && c.unicode() < 0x80) && c != u'-' && c != u'.')
            c = u'_';
    return key;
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
        askToComeForward(socketPath());
        return Claim::AnotherRuns;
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
        qWarning("quarvel: a later start cannot reach this one: %s",
                 qPrintable(m_server->errorString()));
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

void SingleInstance::askToComeForward(const QString& socketPath) {
    // The running ticker may have taken the lock a moment ago and not listen yet.
    const QDeadlineTimer deadline(kAskMs);
    while (!deadline.hasExpired()) {
        QLocalSocket socket;
        socket.connectToServer(socketPath);
        if (socket.waitForConnected(int(deadline.remainingTime()))) {
            socket.write(kComeForward);
            if (socket.waitForBytesWritten(int(deadline.remainingTime())))
                socket.waitForReadyRead(int(deadline.remainingTime()));
            return;
        }
        QThread::msleep(50);
    }
}

} // namespace quarvel
