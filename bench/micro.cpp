// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Micro-benchmarks of the work the ticker repeats: composing one step of the scrolling line,
// refreshing the display from an info file of maximal values, reading and writing a profile
// file of many keys, and appending a line to a long log. Run on Qt's offscreen platform.

#include <benchmark/benchmark.h>

#include <QFile>
#include <QPainter>
#include <QWindow>

#include <cstdio>

#include "../tests/TestHome.h"
#include "application/Application.h"
#include "controls/Fonts.h"
#include "controls/ScrollText.h"
#include "files/ProfileFile.h"
#include "info/InfoKeys.h"
#include "info/content.h"
#include "logwindow/log.h"
#include "windows/TickerUnit.h"
#include "windows/client.h"

namespace {

// The windows of a benchmark: no timers, no checks, nothing opened.
const quarvel::TickerDependencies kQuiet{.startTimers = false};

// What the window shows beneath the scrolling line: a picture, drawn once.
class Beneath : public quarvel::ControlHost {
public:
    Beneath() : m_picture(200, 20) { m_picture.fill(QColor(0xC8, 0xD4, 0xE4)); }
    void invalidateArea(const quarvel::GraphicControl*, const QRect&) override {}
    void paintBeneath(const quarvel::GraphicControl*, QPainter& painter, const QRect&) override {
        painter.drawPixmap(0, 0, m_picture);
    }

private:
    QPixmap m_picture;
};

QString longLine() {
    QString line;
    for (int i = 0; line.size() < 2047; ++i)
        line += i % 4 == 0 ? QStringLiteral("<b>Sale %1:</b> ").arg(i)
                           : QStringLiteral("timber %1 -- ").arg(i);
    return line.left(2047);
}

// A shown window is painted only once the platform has exposed it.
void showExposed(QWidget& window) {
    window.show();
    while (!window.windowHandle() || !window.windowHandle()->isExposed())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

void composeStep(benchmark::State& state, const QString& line) {
    Beneath host;
    quarvel::ScrollText text(host, QStringLiteral("LMDScrollText1"), QRect(8, 21, 200, 20),
                             quarvel::fontFor(quarvel::FontRole::Window), {line});
    text.setScroll(true);
    for (auto _ : state) {
        text.advance();
        // The frame's address as a value of the loop's own: Benchmark 1.8 and later
        // deprecate DoNotOptimize on a const reference (the compiler may take what it refers
        // to as unchanged), and frame() gives one.
        const QPixmap* frame = &text.frame();
        benchmark::DoNotOptimize(frame);
    }
}

const QString kLine = QStringLiteral("<b>This week:</b> spruce studs down 4 % -- plywood steady -- "
                                     "<b>Saturday:</b> yard open 8 to 14");

void BM_ComposeStepPlain(benchmark::State& state) {
    composeStep(state, QString(kLine).remove(QStringLiteral("<b>")).remove(QStringLiteral("</b>")));
}
void BM_ComposeStepBold(benchmark::State& state) {
    composeStep(state, kLine);
}
void BM_ComposeStepShort(benchmark::State& state) {
    composeStep(state, QStringLiteral("Sale"));
}
void BM_ComposeStepLong(benchmark::State& state) {
    composeStep(state, longLine());
}

// One step as the window does it: compose, then repaint the 200 x 20 area.
void BM_StepInWindow(benchmark::State& state) {
    const quarvel::Windows windows(kQuiet);
    TTickerForm& form = windows.ticker();
    showExposed(form);
    form.LMDScrollText1->replaceLines(kLine);
    form.LMDScrollText1->setScroll(true);
    const QRect area = form.LMDScrollText1->bounds();
    for (auto _ : state) {
        form.LMDScrollText1->advance();
        form.repaint(area);
    }
}

void BM_DisplayInfoMaximal(benchmark::State& state) {
    QByteArray file = "[Main]\r\n";
    for (const QByteArray& key : quarvel::info::allKeys()) {
        QByteArray value;
        while (value.size() < 2047)
            value +=
                key == quarvel::info::kScrollingInfo ? "<b>Bold</b> plain text " : "W&&M value ";
        file += key + '=' + value.left(2047) + "\r\n";
    }
    QFile info(quarvel::content::infoFilePath());
    if (!info.open(QIODevice::WriteOnly) || info.write(file) != file.size()) {
        state.SkipWithError("cannot write the info file");
        return;
    }
    info.close();
    const quarvel::Windows windows(kQuiet);
    TTickerForm& form = windows.ticker();
    showExposed(form);
    for (auto _ : state)
        form.DisplayInfo(); // each refresh adds a log line, which costs the same at any length
    QFile::remove(info.fileName());
}

// An info file of N keys of its own besides the 43 the ticker reads, each with a value of
// about 100 bytes: a served file can hold any number.
QByteArray manyKeys(int64_t count) {
    QByteArray file = "[Main]\r\n";
    const QByteArray value(94, 'v');
    for (int64_t i = 0; i < count; ++i)
        file += 'K' + QByteArray::number(i).rightJustified(5, '0') + '=' + value + "\r\n";
    for (const QByteArray& key : quarvel::info::allKeys())
        file += key + "=x\r\n";
    return file;
}

// What a display refresh reads of a file of N keys: the file from disk, then its 43 values.
void BM_ProfileReadManyKeys(benchmark::State& state) {
    const QByteArray file = manyKeys(state.range(0));
    QFile info(quarvel::content::infoFilePath());
    if (!info.open(QIODevice::WriteOnly) || info.write(file) != file.size()) {
        state.SkipWithError("cannot write the info file");
        return;
    }
    info.close();
    for (auto _ : state) {
        quarvel::ProfileFile reader(info.fileName());
        auto document = quarvel::content::readDocument(reader);
        benchmark::DoNotOptimize(document);
    }
    QFile::remove(info.fileName());
    state.SetComplexityN(state.range(0));
    state.SetBytesProcessed(int64_t(state.iterations()) * file.size());
}

// Writing one key into a file of N keys, as the settings file is written.
void BM_ProfileWriteManyKeys(benchmark::State& state) {
    const QByteArray file = manyKeys(state.range(0));
    for (auto _ : state) {
        auto written = quarvel::ProfileFile::withEntry(file, "Main", "AlwaysAutorun", "0");
        benchmark::DoNotOptimize(written);
    }
    state.SetComplexityN(state.range(0));
    state.SetBytesProcessed(int64_t(state.iterations()) * file.size());
}

// Appending to a log of N lines, the window hidden (as it mostly is) or shown.
void logAppend(benchmark::State& state, bool shown) {
    TlogForm log;
    for (int64_t i = 0; i < state.range(0); ++i)
        log.AddLogLine(QStringLiteral(" : checking for new info"));
    if (shown)
        showExposed(log);
    for (auto _ : state) {
        log.AddLogLine(QStringLiteral(" : checking for new info"));
        if (shown)
            QCoreApplication::processEvents(); // the repaint it asks for
    }
    state.SetComplexityN(state.range(0));
}
void BM_LogAppend(benchmark::State& state) {
    logAppend(state, false);
}
void BM_LogAppendShown(benchmark::State& state) {
    logAppend(state, true);
}

} // namespace

BENCHMARK(BM_ComposeStepPlain);
BENCHMARK(BM_ComposeStepBold);
BENCHMARK(BM_ComposeStepShort);
BENCHMARK(BM_ComposeStepLong);
BENCHMARK(BM_StepInWindow);
BENCHMARK(BM_DisplayInfoMaximal)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ProfileReadManyKeys)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
BENCHMARK(BM_ProfileWriteManyKeys)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
BENCHMARK(BM_LogAppend)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMicrosecond)
    ->Complexity();
BENCHMARK(BM_LogAppendShown)
    ->Arg(1000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMicrosecond)
    ->Complexity();

int main(int argc, char** argv) {
    const testing::TestHome home; // no file of the person running it is touched
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TApplication app(argc, argv);
    quarvel::installFontSubstitutes();
    if (argc > 1 && qstrcmp(argv[1], "--line-width") == 0) {
        // How far the sample line moves in a pass, less the area's width; other programs
        // are set up to match it.
        Beneath host;
        quarvel::ScrollText text(host, QStringLiteral("LMDScrollText1"), QRect(8, 21, 200, 20),
                                 quarvel::fontFor(quarvel::FontRole::Window), {kLine});
        std::printf("%d\n", text.textWidth());
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
