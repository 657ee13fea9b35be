// quarvel-info: the info file publisher's companion to the ticker.
#include <QCoreApplication>
#include <QStringList>

#include <cstdio>
#include <functional>

#include "Download.h"
#include "HttpClient.h"
#include "InfoKeys.h"
#include "ProfileFile.h"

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
    "              it blank). Values are printed byte for byte, cut at 2047 bytes as the\n"
    "              ticker cuts them.\n"
    "              Exit code 0 when the ticker would show FILE; 1, with the reason on\n"
    "              standard error, when it would ignore it.\n"
    "  fetch URL FILE\n"
    "              Download URL into FILE exactly as the ticker downloads its info\n"
    "              file: the same request, relocations (at most 10), time limits and\n"
    "              checks. FILE is replaced only by a complete answer; after any failure\n"
    "              it is kept as it was. Prints one line saying what happened.\n"
    "              Exit code 0 when FILE was replaced, 1 when the download failed.\n"
    "  --help      Show this help.\n"
    "\n"
    "Exit codes: 0 success, 1 the file would be ignored, 2 wrong usage.\n";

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

int show(const QStringList& arguments) {
    if (arguments.size() != 1)
        return usageError(QStringLiteral("'show' takes one FILE."));
    const QString path = arguments.first();
    quarvel::ProfileFile file(path);
    const QString reason = whyAbsent(file, path);
    if (!reason.isEmpty()) {
        std::fprintf(stderr, "quarvel-info: %s\n", qPrintable(reason));
        return 1;
    }
    for (const QByteArray& key : quarvel::info::allKeys()) {
        const QByteArray line = key + '=' + file.readString(quarvel::info::kSection, key) + '\n';
        std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stdout);
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}

int fetch(const QStringList& arguments) {
    if (arguments.size() != 2)
        return usageError(QStringLiteral("'fetch' takes a URL and a FILE."));
    const QUrl url(arguments[0], QUrl::StrictMode);
    const QString path = arguments[1];
    if (!url.isValid() ||
        (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")))
        return usageError(
            QStringLiteral("'%1' is not an http or https address.").arg(arguments[0]));
    quarvel::http::HttpClient client;
    try {
        const quarvel::http::Result result = quarvel::downloadFile(client, url, path);
        if (result.ok()) {
            std::printf("%s stored in %s\n", qPrintable(result.message), qPrintable(path));
            return 0;
        }
        std::printf("Download failed: %s; %s kept as it was.\n", qPrintable(result.message),
                    qPrintable(path));
    } catch (const quarvel::LocalCopyError& error) {
        std::printf("Download not started: %s.\n", error.what());
    }
    return 1;
}

struct Command {
    const char* name;
    std::function<int(const QStringList&)> run;
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList arguments = app.arguments().mid(1);
    if (arguments.isEmpty())
        return usageError(QStringLiteral("a command is needed."));
    const QString command = arguments.takeFirst();
    if (command == QLatin1String("--help") || command == QLatin1String("-h") ||
        command == QLatin1String("help")) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    const Command commands[] = {{"show", show}, {"fetch", fetch}};
    for (const Command& candidate : commands)
        if (command == QLatin1String(candidate.name))
            return candidate.run(arguments);
    return usageError(QStringLiteral("unknown command '%1'.").arg(command));
}
