// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

// How steady the scrolling line is: the time a pass of the line takes (201 steps of 100 ms,
// 20.1 s), measured from the frame that draws step 1 to the next frame that draws step 1,
// while the ticker is idle and while a check waits for a slow server. Runs the real ticker
// window on whatever display Qt is given.
//   bench-steps [IDLE_PASSES]
// Prints one line per pass: "idle|download  SECONDS  STEPS_DRAWN".

#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include <cstdio>

#include "../tests/ScriptedServer.h"
#include "../tests/TestHome.h"
#include "application/Application.h"
#include "controls/Fonts.h"
#include "controls/ScrollText.h"
#include "info/content.h"
#include "logwindow/log.h"
#include "windows/TickerUnit.h"
#include "windows/client.h"

namespace {

const QByteArray kInfo = "[Main]\r\nScrollingInfo=<b>This week:</b> spruce studs down 4 % -- "
                         "plywood steady -- <b>Saturday:</b> yard open 8 to 14\r\n"
                         "Content1=Timber yard\r\n";

// Watches the window's frames: notes each step drawn, and each pass as it completes.
class PassWatch : public QObject {
public:
    PassWatch(TTickerForm& form, std::function<void(double seconds, int drawn)> onPass)
        : m_form(form), m_onPass(std::move(onPass)) {
        form.installEventFilter(this);
    }

    std::function<void()> onPassStart;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::Paint)
            return false;
        const int step = m_form.LMDScrollText1->step();
        if (step == m_last)
            return false;
        m_last = step;
        ++m_drawn;
        if (step != 1)
            return false;
        if (m_clock.isValid())
            m_onPass(m_clock.nsecsElapsed() / 1e9, m_drawn - 1); // this frame starts the next
        m_clock.start();
        m_drawn = 1;
        if (onPassStart)
            onPassStart();
        return false;
    }

private:
    TTickerForm& m_form;
    std::function<void(double, int)> m_onPass;
    QElapsedTimer m_clock;
    int m_last = -1;
    int m_drawn = 0;
};

} // namespace

int main(int argc, char** argv) {
    const testing::TestHome home; // no file of the person running it is touched
    TApplication app(argc, argv);
    quarvel::installFontSubstitutes();
    const int idlePasses = argc > 1 ? std::max(1, atoi(argv[1])) : 3;

    QFile info(quarvel::content::infoFilePath());
    if (!info.open(QIODevice::WriteOnly) || info.write(kInfo) != kInfo.size())
        qFatal("cannot write %s", qPrintable(info.fileName()));
    info.close();

    // The check's server sends the answer a byte every 100 ms: about 16 s of waiting.
    ScriptedServer server({Reply{"HTTP/1.0 200 OK\r\n\r\n" + kInfo.left(kInfo.indexOf("Content1")),
                                 Reply::End::Close, -1, 0, 100}});
    bool online = false;
    const quarvel::Windows windows({.infoUrl = server.url(), .isConnected = [&online](const QUrl&) {
                                        return quarvel::Reach{online, {}};
                                    }});
    TTickerForm& form = windows.ticker();

    int passes = 0;
    bool downloading = false;
    PassWatch watch(form, [&](double seconds, int drawn) {
        std::printf("%-9s %.4f %d\n", downloading ? "download" : "idle", seconds, drawn);
        std::fflush(stdout);
        ++passes;
    });
    watch.onPassStart = [&] {
        if (downloading)
            return app.quit();
        if (passes < idlePasses)
            return;
        // The next pass runs while a check waits for the slow server.
        downloading = true;
        online = true;
        QTimer::singleShot(0, &form, [&form] { form.Checkfornewinfo1Click(nullptr); });
    };
    form.show();
    return app.exec();
}
