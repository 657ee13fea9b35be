// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

// What the log costs as it grows: the memory each line holds and the time to show the Log
// window, with the real window and the real AddLogLine, on Qt's offscreen platform unless
// another one is given.
//   bench-log                 every count in processes of their own, REPEATS runs each
//   bench-log --repeats N     the same, N runs of each count (default 3)
//   bench-log --lines N       one run of N lines, printed as one row
// A process keeps much of what it once allocated, so each count is measured in a fresh one.
//
// Per line: the growth of the resident set (VmRSS) and of the heap in use (malloc's own
// count, which is not rounded to pages), both after malloc_trim, over all lines but the
// first ten, which load the locale's time format and the first blocks of the store. Show:
// from show() until the first paint of the text has been done, on the wall clock and in
// CPU time of the program's thread. Figures are medians of the runs.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <malloc.h>

#include "../tests/TestHome.h"
#include "application/Application.h"
#include "controls/Fonts.h"
#include "logwindow/log.h"

namespace {

constexpr qint64 kWarmLines = 10;
const QList<qint64> kCounts{100, 1000, 100000, 172800, 1000000};

// The resident set of this process, in bytes.
qint64 residentBytes() {
    QFile status("/proc/self/statm");
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = status.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLongLong() * 4096 : -1;
}

// The CPU time of this thread, in ms: on a busy machine the wall clock says little.
double threadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

qint64 heapBytes() {
    const struct mallinfo2 info = mallinfo2();
    return static_cast<qint64>(info.uordblks + info.hblkhd);
}

// Notes when the viewport of the log has been painted.
class PaintWatch : public QObject {
public:
    bool painted = false;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            painted = true;
        return false;
    }
};

int runOnce(qint64 lines) {
    TlogForm log;
    logForm = &log;
    const QString messages[] = {QStringLiteral(" : checking for new info"),
                                QStringLiteral(" : displaying new info")};
    const qint64 warm = std::min(lines, kWarmLines);
    for (qint64 i = 0; i < warm; ++i)
        AddLogLine(messages[i % 2]);
    malloc_trim(0);
    const qint64 rssBefore = residentBytes();
    const qint64 heapBefore = heapBytes();
    QElapsedTimer clock;
    clock.start();
    for (qint64 i = warm; i < lines; ++i)
        AddLogLine(messages[i % 2]);
    const qint64 appendNs = lines > warm ? clock.nsecsElapsed() / (lines - warm) : 0;
    malloc_trim(0);
    const double rssPerLine =
        lines > warm ? double(residentBytes() - rssBefore) / double(lines - warm) : 0;
    const double heapPerLine =
        lines > warm ? double(heapBytes() - heapBefore) / double(lines - warm) : 0;

    PaintWatch watch;
    log.Memo1->viewport()->installEventFilter(&watch);
    const double cpuBefore = threadCpuMs();
    clock.restart();
    log.show();
    while (!watch.painted)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    const double showMs = clock.nsecsElapsed() / 1e6;
    const double showCpuMs = threadCpuMs() - cpuBefore;
    logForm = nullptr;
    std::printf("%lld %.1f %.1f %lld %.2f %.2f\n", lines, rssPerLine, heapPerLine, appendNs, showMs,
                showCpuMs);
    return 0;
}

double median(QList<double> values) {
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values[values.size() / 2];
}

int runAll(int repeats) {
    std::printf("| lines | bytes per line (RSS) | bytes per line (heap) | AddLogLine µs | "
                "show ms | show ms of CPU |\n|---|---|---|---|---|---|\n");
    for (const qint64 lines : kCounts) {
        QList<double> rss, heap, append, show, showCpu;
        for (int run = 0; run < repeats; ++run) {
            QProcess one;
            one.start(QCoreApplication::applicationFilePath(),
                      {QStringLiteral("--lines"), QString::number(lines)});
            if (!one.waitForFinished(-1) || one.exitCode() != 0) {
                std::fprintf(stderr, "bench-log: the run of %lld lines failed: %s\n", lines,
                             one.readAllStandardError().constData());
                return 1;
            }
            const QList<QByteArray> row = one.readAllStandardOutput().trimmed().split(' ');
            if (row.size() != 6)
                return 1;
            rss.append(row[1].toDouble());
            heap.append(row[2].toDouble());
            append.append(row[3].toDouble() / 1000);
            show.append(row[4].toDouble());
            showCpu.append(row[5].toDouble());
        }
        std::printf("| %lld | %.1f | %.1f | %.2f | %.1f | %.1f |\n", lines, median(rss),
                    median(heap), median(append), median(show), median(showCpu));
        std::fflush(stdout);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const testing::TestHome home; // no file of the person running it is touched
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TApplication app(argc, argv);
    quarvel::installFontSubstitutes();
    const QStringList args = app.arguments();
    const qsizetype linesAt = args.indexOf(QStringLiteral("--lines"));
    if (linesAt > 0 && linesAt + 1 < args.size())
        return runOnce(args[linesAt + 1].toLongLong());
    const qsizetype repeatsAt = args.indexOf(QStringLiteral("--repeats"));
    const int repeats =
        repeatsAt > 0 && repeatsAt + 1 < args.size() ? std::max(1, args[repeatsAt + 1].toInt()) : 3;
    return runAll(repeats);
}
