// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

// quarvel-info: the info file publisher's companion to the ticker.
#include <QCoreApplication>
#include <QDateTime>
#include <QEventLoop>
#include <QFileInfo>
#include <QImage>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <functional>

#include <iconv.h>
#include <langinfo.h>

#include "application/Application.h"
#include "controls/Fonts.h"
#include "files/ProfileFile.h"
#include "geometry/ScrollLayout.h"
#include "info/InfoKeys.h"
#include "info/content.h"
#include "lint/InfoLint.h"
#include "net/Connectivity.h"
#include "net/DesktopProxySettings.h"
#include "net/Download.h"
#include "net/HttpClient.h"
#include "net/InfoUrl.h"
#include "net/NameLookup.h"
#include "net/fetch.h"
#include "windows/TickerUnit.h"

namespace {

const char* const kUsage =
    "Usage: quarvel-info COMMAND [ARGUMENTS]\n"
    "\n"
    "The companion of the Quarvel ticker for people who write its info file.\n"
    "\n"
    "Commands:\n"
    "  show FILE   Read FILE exactly as the ticker does and print, one line each,\n"
    "              Key=value for the 43 keys it reads, in the order it reads them\n"
    "              (ScrollingInfo, Content1..Content25, Price1..Price10, Link1, Link2,\n"
    "              Link3, Link5..Link8). A missing key prints as Key= (the ticker shows\n"
    "              it blank). Values are printed as the ticker shows them: cut at 2047\n"
    "              bytes, read as UTF-8 where they are UTF-8 and else as Windows-1252,\n"
    "              and written in the encoding of the terminal's locale.\n"
    "              Exit code 0 when the ticker would show FILE; 1, with the reason on\n"
    "              standard error, when it would ignore it.\n"
    "  fetch URL FILE [--lint] [--timeout SECONDS]\n"
    "              Download URL into FILE exactly as the ticker downloads its info\n"
    "              file: the same request, relocations (at most 10), time limits and\n"
    "              checks. FILE is replaced only by a complete answer, and not by one\n"
    "              that holds no info document while FILE holds one; an answer that is\n"
    "              what FILE holds leaves it untouched. After any failure FILE is kept\n"
    "              as it was, or not made. Prints one line saying what happened, and\n"
    "              one saying the route: direct, or which proxy and where it was set.\n"
    "              With --lint, then checks what was downloaded, as lint does.\n"
    "              --timeout gives up after that many seconds in all (the ticker's\n"
    "              limit, 25 seconds, by default).\n"
    "              Exit code 0 when FILE holds the answer (and, with --lint, has no\n"
    "              errors), 1 otherwise.\n"
    "  check [--timeout SECONDS]\n"
    "              Why does the ticker not update? Download the info address built into\n"
    "              quarvel exactly as the ticker does, through the same proxy, into a\n"
    "              temporary folder; say the route, what went wrong (with a hint of what\n"
    "              to try) or, as lint does, what the ticker would make of the file; and\n"
    "              how old the ticker's own info file is, which is never touched.\n"
    "              Exit code 0 when the download worked and the ticker would show the\n"
    "              file, 1 otherwise.\n"
    "  lint FILE   Check FILE for what the ticker would do with it unnoticed: ignore\n"
    "              the whole file, ignore a key (typos are named), leave a label or the\n"
    "              headline blank, cut a value at 2047 bytes or cut text off at its box\n"
    "              or the window's edge (in pixels, with the ticker's own fonts),\n"
    "              underline a letter for a lone '&', run bold to the end for an\n"
    "              unclosed <b>, not open a link (only http:, https:, mailto: and www.\n"
    "              addresses open), show bytes that are not text, scroll a line too fast\n"
    "              to read (more than 8 pixels a step; it says by how many characters to\n"
    "              shorten the line as written).\n"
    "              One line per finding, FILE:LINE: error|warning: message. Exit code 1\n"
    "              when there is an error (the ticker would ignore the file), else 0.\n"
    "  preview FILE -o OUT.png [--view full|minimum] [--step N]\n"
    "              Draw the ticker as it will look with FILE, with the ticker's own\n"
    "              window code, off screen, and write a PNG picture. --view picks the\n"
    "              full view (default) or the minimum view; --step the step of the\n"
    "              scrolling line, 0 to 201 (default 100, where the line is centred).\n"
    "              Says how fast the scrolling line moves, in pixels a step and a\n"
    "              second. Needs no display.\n"
    "  --help      Show this help.\n"
    "  --version   Show the version, and the info address built into the quarvel\n"
    "              program of the same build.\n"
    "\n"
    "PROXY: as other Linux programs, http_proxy (or HTTP_PROXY) for http and\n"
    "https_proxy (or HTTPS_PROXY) for https, e.g. http://user:password@host:3128;\n"
    "hosts in no_proxy (or NO_PROXY) are reached directly. When none of the proxy\n"
    "variables is set, the desktop's proxy settings are used. Loopback hosts are\n"
    "always reached directly.\n"
    "\n"
    "Exit codes: 0 success, 1 failure (as each command says), 2 wrong usage.\n";

static_assert(quarvel::scroll::kReadablePixelsPerStep == 8, "the help names the bound");

int usageError(const QString& message) {
    std::fprintf(stderr, "quarvel-info: %s\nTry 'quarvel-info --help'.\n", qPrintable(message));
    return 2;
}

// Why the ticker would not show `path`, in one sentence; empty when it would.
QString whyAbsent(quarvel::ProfileFile& file, const QString& path) {
    using State = quarvel::ProfileFile::State;
    switch (file.state(quarvel::info::kSection)) {
    case State::Present:
        return {};
    case State::Missing:
        return QStringLiteral("%1: no such file.").arg(path);
    case State::Unreadable:
        return QStringLiteral("%1 cannot be read: %2.").arg(path, file.readError());
    case State::Locked:
        return QStringLiteral("%1 is being written by a running download; try again in a moment.")
            .arg(path);
    case State::NoSection:
        return QStringLiteral("%1 has no [Main] section, so the ticker ignores it.").arg(path);
    case State::NoEntries:
        return QStringLiteral("%1 has a [Main] section without entries, so the ticker ignores it.")
            .arg(path);
    }
    return {};
}

// Text in the encoding of the user's locale, as a terminal shows it. The plain C locale
// counts as UTF-8, as it does for Qt and for most programs today: its terminal is all but
// always a UTF-8 one, and ASCII comes out the same. A character the encoding lacks comes
// out as the C library spells it there (transliterated), else as "?".
class TerminalText {
public:
    // The encoding of the locale the user set. Read before the application object is made:
    // Qt 6.5 and later take a UTF-8 variant of it for themselves.
    static QByteArray encodingOfLocale() {
        const char* locale = std::setlocale(LC_CTYPE, "");
        const char* codeset = nl_langinfo(CODESET);
        if (!locale || !codeset || qstrcmp(locale, "C") == 0 || qstrcmp(locale, "POSIX") == 0)
            return QByteArrayLiteral("UTF-8");
        return codeset;
    }
    // The encoding text is written in: main sets it from encodingOfLocale().
    static inline QByteArray encoding = QByteArrayLiteral("UTF-8");

    TerminalText() {
        if (encoding.compare("UTF-8", Qt::CaseInsensitive) != 0 &&
            encoding.compare("UTF8", Qt::CaseInsensitive) != 0)
            m_converter = iconv_open((encoding + "//TRANSLIT").constData(), "UTF-8");
    }
    ~TerminalText() {
        if (m_converter != kNone)
            iconv_close(m_converter);
    }
    TerminalText(const TerminalText&) = delete;
    TerminalText& operator=(const TerminalText&) = delete;

    QByteArray encode(const QString& text) const {
        QByteArray utf8 = text.toUtf8();
        if (m_converter == kNone)
            return utf8;
        QByteArray result;
        char* in = utf8.data();
        size_t inLeft = static_cast<size_t>(utf8.size());
        char buffer[4096];
        iconv(m_converter, nullptr, nullptr, nullptr, nullptr);
        while (inLeft > 0) {
            char* out = buffer;
            size_t outLeft = sizeof buffer;
            const size_t done = iconv(m_converter, &in, &inLeft, &out, &outLeft);
            result.append(buffer, out - buffer);
            if (done != size_t(-1) || errno == E2BIG)
                continue;
            // A character that has no spelling here, or none that iconv knows: one "?".
            result.append('?');
            do {
                ++in;
                --inLeft;
            } while (inLeft > 0 && (static_cast<uchar>(*in) & 0xC0) == 0x80);
        }
        return result;
    }

private:
    // NOLINTNEXTLINE(performance-no-int-to-ptr): iconv_open's failure is (iconv_t)-1 (POSIX)
    static inline const iconv_t kNone = reinterpret_cast<iconv_t>(-1);
    iconv_t m_converter = kNone;
};

int show(const QStringList& arguments) {
    if (arguments.size() != 1)
        return usageError(QStringLiteral("'show' takes one FILE."));
    const QString& path = arguments.first();
    quarvel::ProfileFile file(path);
    const QString reason = whyAbsent(file, path);
    // The values as the ticker shows them, in the order it reads them. (The file is read
    // once: where it is present, it has a document.)
    const auto document = quarvel::content::readDocument(file);
    if (!reason.isEmpty() || !document) {
        std::fprintf(stderr, "quarvel-info: %s\n", qPrintable(reason));
        return 1;
    }
    QStringList values{document->scrollingInfo};
    values += QStringList(document->contents.begin(), document->contents.end());
    values += QStringList(document->prices.begin(), document->prices.end());
    values += QStringList(document->links.begin(), document->links.end());
    const QList<QByteArray> keys = quarvel::info::allKeys();
    TerminalText terminal;
    for (qsizetype i = 0; i < keys.size(); ++i) {
        const QByteArray line = keys[i] + '=' + terminal.encode(values[i]) + '\n';
        std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stdout);
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}

int lintCommand(const QStringList& arguments);
int lintFile(const QString& path, const QString& name);

// Takes "--timeout SECONDS" out of `arguments` into the client's limits; false when it is
// not a number of seconds.
bool takeTimeout(QStringList& arguments, quarvel::http::HttpClient& client) {
    const qsizetype at = arguments.indexOf(QStringLiteral("--timeout"));
    if (at < 0)
        return true;
    bool ok = false;
    const double seconds = at + 1 < arguments.size() ? arguments[at + 1].toDouble(&ok) : 0;
    if (!ok || seconds <= 0 || seconds > 3600)
        return false;
    const int ms = static_cast<int>(seconds * 1000);
    client.limits.totalMs = ms;
    client.limits.idleMs = std::min(client.limits.idleMs, ms);
    client.limits.connectMs = std::min(client.limits.connectMs, ms);
    arguments.remove(at, 2);
    return true;
}

void printRoute(const quarvel::http::Result& result) {
    std::printf("Route: %s\n", qPrintable(result.route()));
}

int fetch(QStringList arguments) {
    const bool thenLint = arguments.removeAll(QStringLiteral("--lint")) > 0;
    quarvel::http::HttpClient client;
    if (!takeTimeout(arguments, client))
        return usageError(QStringLiteral("--timeout takes a number of seconds up to 3600."));
    if (arguments.size() != 2)
        return usageError(QStringLiteral("'fetch' takes a URL and a FILE."));
    const QUrl url(arguments[0], QUrl::StrictMode);
    const QString path = arguments[1];
    if (!url.isValid() ||
        (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")))
        return usageError(
            QStringLiteral("'%1' is not an http or https address.").arg(arguments[0]));
    const bool existed = QFileInfo::exists(path);
    try {
        const quarvel::DownloadResult result = quarvel::downloadFile(client, url, path);
        using quarvel::Stored;
        if (result.stored == Stored::Replaced || result.stored == Stored::Unchanged) {
            if (result.stored == Stored::Replaced)
                std::printf("%s stored in %s\n", qPrintable(result.message), qPrintable(path));
            else
                std::printf("%s, the same as %s holds already; the file was left as it was\n",
                            qPrintable(result.message), qPrintable(path));
            printRoute(result);
            std::fflush(stdout);
            return thenLint ? lintFile(path, path) : 0;
        }
        if (result.stored == Stored::KeptDocument)
            std::printf("Not stored: %s; %s holds one and was kept as it was.\n",
                        qPrintable(result.message), qPrintable(path));
        else if (existed)
            std::printf("Download failed: %s; %s kept as it was.\n", qPrintable(result.message),
                        qPrintable(path));
        else
            std::printf("Download failed: %s; %s was not made.\n", qPrintable(result.message),
                        qPrintable(path));
        printRoute(result);
    } catch (const quarvel::LocalCopyError& error) {
        std::printf("Download not started: %s.\n", error.what());
    }
    return 1;
}

// What to try after a download failed as `result` says.
QString hintFor(const quarvel::http::Result& result) {
    using quarvel::http::Outcome;
    switch (result.outcome) {
    case Outcome::ProxyFailed:
        // A sign-in that no user name and password can give.
        if (!result.proxySignIns.isEmpty() && !result.proxySignIns.contains(QLatin1String("Basic")))
            return QStringLiteral("Ask the network's administrator for a proxy address that takes "
                                  "a user name and password, or run a helper proxy on this "
                                  "machine that signs in to this one (cntlm, say) and set "
                                  "http_proxy (and https_proxy) to it.");
        return QStringLiteral("Check the proxy named above (its address, and the user name and "
                              "password in it), or ask the network's administrator.");
    case Outcome::NoBody:
        if (!result.proxy.direct())
            return QStringLiteral("The answer came through the proxy named above, without the "
                                  "file: ask the network's administrator about the proxy (its "
                                  "cache?), or the info file's publisher.");
        return QStringLiteral("The server answered, but not with the info file: ask its "
                              "publisher.");
    case Outcome::LookupFailed:
    case Outcome::ConnectionRefused:
    case Outcome::ConnectionFailed:
    case Outcome::TimedOut:
        if (!result.passedOver.isEmpty())
            return QStringLiteral("The desktop's proxy settings (a PAC file) list more than "
                                  "one way, and the route above names those that could not be "
                                  "reached: check them, or ask the network's administrator.");
        if (result.proxy.direct())
            return QStringLiteral("If this network reaches the web only through a proxy, set "
                                  "http_proxy (and https_proxy) in the session's environment, "
                                  "or the proxy in the desktop's network settings.");
        return {};
    case Outcome::HttpError:
        if (!result.proxy.direct())
            return QStringLiteral("The answer came through the proxy named above: if the address "
                                  "works from another network, ask this network's administrator "
                                  "about the proxy, else the info file's publisher.");
        return QStringLiteral("The server answered, but not with the info file: ask its "
                              "publisher.");
    case Outcome::BadResponse:
        return QStringLiteral("The server answered, but not with the info file: ask its "
                              "publisher.");
    default:
        return {};
    }
}

int check(QStringList arguments) {
    quarvel::http::HttpClient client;
    if (!takeTimeout(arguments, client))
        return usageError(QStringLiteral("--timeout takes a number of seconds up to 3600."));
    if (!arguments.isEmpty())
        return usageError(QStringLiteral("'check' takes no FILE: it checks the ticker's own "
                                         "address."));
    const QUrl url(QString::fromUtf8(builtInInfoUrl()));
    std::printf("Address: %s\n", qPrintable(url.toDisplayString(QUrl::RemoveUserInfo)));
    QTemporaryDir scratch;
    if (!scratch.isValid()) {
        std::printf("Not checked: no temporary folder can be made: %s.\n",
                    qPrintable(scratch.errorString()));
        return 1;
    }
    const QString path = scratch.filePath(QStringLiteral("info.txt"));
    const QString own = quarvel::content::infoFilePath();
    // The ticker keeps what it downloads in a new file beside its own: a folder that takes
    // none (a read-only or full home) fails its every check before the request.
    const QString refusal = quarvel::newFileRefusal(QFileInfo(own).path());
    // What the ticker's connectivity watch says: without the route, it sends no request. A
    // name is looked up within the time the check gives connecting; as the watch does, a
    // name not looked up by then counts as there, and the download says what happens.
    const auto lookup = [&client](const QString& name) -> std::optional<QList<QHostAddress>> {
        std::optional<QList<QHostAddress>> addresses;
        QEventLoop wait;
        QTimer::singleShot(client.limits.connectMs, &wait, &QEventLoop::quit);
        const quarvel::http::HostLookup looking(name, &wait,
                                                [&](const quarvel::http::HostAnswer& answer) {
                                                    addresses = answer.addresses;
                                                    wait.quit();
                                                });
        wait.exec();
        return addresses;
    };
    quarvel::http::DesktopProxySettingsReader desktop;
    const quarvel::Reach reach = quarvel::reachFor(url, lookup, [&desktop](const QUrl& address) {
        return quarvel::knownDesktopHints(address, desktop);
    });
    if (reach.connected)
        std::printf("Network: %s: the ticker checks.\n", qPrintable(reach.why));
    else
        std::printf("Network: %s: no network route, the ticker's checks wait until one "
                    "appears.\n",
                    qPrintable(reach.why));
    int code = 1;
    try {
        const quarvel::DownloadResult result = quarvel::downloadFile(client, url, path);
        printRoute(result);
        if (result.ok()) {
            std::printf("Download: %s\n", qPrintable(result.message));
            std::fflush(stdout);
            code = lintFile(path, url.toDisplayString(QUrl::RemoveUserInfo));
            if (!reach.connected)
                code = 1;
            else if (code == 0 && refusal.isEmpty())
                std::printf("The ticker would show this info.\n");
        } else {
            std::printf("Download failed: %s\n", qPrintable(result.message));
            if (const QString hint = hintFor(result); !hint.isEmpty())
                std::printf("%s\n", qPrintable(hint));
        }
    } catch (const quarvel::LocalCopyError& error) {
        std::printf("Download not started: %s.\n", error.what());
    }
    if (!refusal.isEmpty()) {
        std::printf("The ticker cannot store new info: %s. Make the folder writable again (or "
                    "free room on its disk).\n",
                    qPrintable(refusal));
        code = 1;
    }
    const QFileInfo info(own);
    if (info.exists())
        std::printf("The ticker's own info file, %s, was last changed %s (%s).\n", qPrintable(own),
                    qPrintable(info.lastModified().toString(Qt::ISODate)),
                    qPrintable(quarvel::fetch::fileAgeText(info.lastModified(),
                                                           QDateTime::currentDateTime())));
    else
        std::printf("The ticker has no info file yet (%s).\n", qPrintable(own));
    std::fflush(stdout);
    return code;
}

int lintFile(const QString& path, const QString& name) {
    const QList<quarvel::lint::Finding> findings = quarvel::lint::check(path);
    for (const quarvel::lint::Finding& finding : findings)
        std::printf("%s\n", qPrintable(quarvel::lint::format(name, finding)));
    return quarvel::lint::hasErrors(findings) ? 1 : 0;
}

int lintCommand(const QStringList& arguments) {
    if (arguments.size() != 1)
        return usageError(QStringLiteral("'lint' takes one FILE."));
    return lintFile(arguments.first(), arguments.first());
}

int preview(const QStringList& arguments) {
    QString file;
    QString out;
    QString view = QStringLiteral("full");
    int step = quarvel::scroll::kCentredStep;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        const bool hasValue = i + 1 < arguments.size();
        if (argument == QLatin1String("-o") && hasValue) {
            out = arguments[++i];
        } else if (argument == QLatin1String("--view") && hasValue) {
            view = arguments[++i];
            if (view != QLatin1String("full") && view != QLatin1String("minimum"))
                return usageError(QStringLiteral("--view is full or minimum."));
        } else if (argument == QLatin1String("--step") && hasValue) {
            bool ok = false;
            step = arguments[++i].toInt(&ok);
            if (!ok || step < 0 || step > quarvel::scroll::kSteps + 1)
                return usageError(QStringLiteral("--step is a number from 0 to %1.")
                                      .arg(quarvel::scroll::kSteps + 1));
        } else if (file.isEmpty() && !argument.startsWith(u'-')) {
            file = argument;
        } else {
            return usageError(QStringLiteral("'preview' does not understand '%1'.").arg(argument));
        }
    }
    if (file.isEmpty() || out.isEmpty())
        return usageError(QStringLiteral("'preview' takes a FILE and -o OUT.png."));

    quarvel::ProfileFile document(file);
    const auto shown = quarvel::content::readDocument(document);
    if (!shown) {
        std::fprintf(stderr, "quarvel-info: %s\n", qPrintable(whyAbsent(document, file)));
        return 1;
    }
    TTickerForm form(quarvel::TickerDependencies{.startTimers = false});
    form.DisplayDocument(*shown);
    // The scrolling line starts at step 0 when a document is shown; take it to the step asked.
    for (int i = 0; i < step; ++i)
        form.LMDScrollText1->advance();
    if (view == QLatin1String("full"))
        form.ToggleView();
    if (!form.grab().toImage().save(out, "PNG")) {
        std::fprintf(stderr, "quarvel-info: %s cannot be written.\n", qPrintable(out));
        return 1;
    }
    // What a still picture cannot show: how fast the line goes by.
    using quarvel::info::kScrollingInfo;
    using quarvel::info::kSection;
    const quarvel::lint::ScrollSpeed speed = quarvel::lint::scrollSpeed(
        *form.LMDScrollText1,
        document.wasCut(kSection, kScrollingInfo)
            ? quarvel::lint::writtenText(document.readWhole(kSection, kScrollingInfo))
            : QString());
    std::printf("The scrolling line is %d pixels wide and moves %s.\n", speed.textWidth,
                qPrintable(quarvel::lint::speedText(speed)));
    if (!speed.readable)
        std::printf("That is too fast to read (at most %d pixels a step): %s.\n",
                    quarvel::scroll::kReadablePixelsPerStep,
                    qPrintable(quarvel::lint::shortenText(speed)));
    return std::fflush(stdout) == 0 ? 0 : 1;
}

struct Command {
    const char* name;
    std::function<int(const QStringList&)> run;
};

} // namespace

// Qt's own notes (about the environment, fonts, the platform) are no output of this tool.
void quietQtNotes(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtCriticalMsg || type == QtFatalMsg)
        std::fprintf(stderr, "quarvel-info: %s\n", qPrintable(message));
}

int main(int argc, char** argv) {
    qInstallMessageHandler(quietQtNotes);
    // Pictures and measurements are made off screen, with the ticker's own fonts; no display
    // is needed, and no window is ever shown.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    TerminalText::encoding = TerminalText::encodingOfLocale();
    TApplication app(argc, argv);
    quarvel::installFontSubstitutes();
    QStringList arguments = app.arguments().mid(1);
    if (arguments.isEmpty())
        return usageError(QStringLiteral("a command is needed."));
    const QString command = arguments.takeFirst();
    if (command == QLatin1String("--help") || command == QLatin1String("-h") ||
        command == QLatin1String("help")) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (command == QLatin1String("--version")) {
        // quarvel-info and quarvel are built together, with the same address.
        std::printf("quarvel-info %s\nInfo address built into quarvel: %s\n", QUARVEL_VERSION,
                    builtInInfoUrl());
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    const Command commands[] = {{"show", show},
                                {"fetch", fetch},
                                {"check", check},
                                {"lint", lintCommand},
                                {"preview", preview}};
    for (const Command& candidate : commands)
        if (command == QLatin1String(candidate.name))
            return candidate.run(arguments);
    return usageError(QStringLiteral("unknown command '%1'.").arg(command));
}
