// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "client.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QSessionManager>

#include <algorithm>

#include "Unit1.h"
#include "application/Application.h"
#include "controls/Fonts.h"
#include "controls/assets.h"
#include "desktop/SingleInstance.h"
#include "desktop/TerminationSignals.h"
#include "log/Journal.h"
#include "logwindow/log.h"

namespace quarvel {

template <typename Window>
Windows::Owned<Window>::Owned(Window*& name, std::unique_ptr<Window> made)
    : global(name), window(std::move(made)) {
    global = window.get();
}

template <typename Window> Windows::Owned<Window>::~Owned() {
    global = nullptr;
}

Windows::Windows(TickerDependencies dependencies)
    : m_ticker(TickerForm, std::make_unique<TTickerForm>(std::move(dependencies))),
      m_settings(Form1, std::make_unique<TForm1>()), m_log(logForm, std::make_unique<TlogForm>()) {
    // The Log window, shown from the strip's menu, leaves the strip's title strip in sight.
    const TTickerForm* strip = m_ticker.window.get();
    m_log.window->keepInSight = [strip] {
        if (!strip->isVisible())
            return QRect();
        return QRect(strip->geometry().topLeft(),
                     QSize(strip->width(), std::min(strip->height(), strip->Image1->height())));
    };
}

Windows::~Windows() = default;

void showStartupError(const QString& message) {
    QMessageBox::critical(nullptr, QStringLiteral("Quarvel"), message);
}

namespace {

// The display the program shows on: one ticker each.
QString displayKey() {
    const QString platform = QGuiApplication::platformName();
    QString display;
    if (platform == QLatin1String("xcb"))
        display = qEnvironmentVariable("DISPLAY");
    else if (platform.startsWith(QLatin1String("wayland")))
        display = qEnvironmentVariable("WAYLAND_DISPLAY", QStringLiteral("wayland-0"));
    return SingleInstance::keyFor(platform, display);
}

} // namespace

int run(TApplication& app, const StartupHooks& hooks) {
    // A second start hands over to the ticker already on this display, before anything is
    // read or written.
    QString noFolder;
    SingleInstance instance(SingleInstance::runtimeFolder(&noFolder), displayKey());
    QString unguarded;
    switch (instance.claim(&unguarded)) {
    case SingleInstance::Claim::AnotherRuns:
        if (!unguarded.isEmpty())
            journal::say(journal::desktop(), QStringLiteral("quarvel: ") + unguarded, QtWarningMsg);
        return 0;
    case SingleInstance::Claim::TookOver:
        journal::say(journal::desktop(), QStringLiteral("quarvel: ") + unguarded, QtWarningMsg);
        break;
    case SingleInstance::Claim::Unguarded:
        journal::say(journal::desktop(),
                     QStringLiteral("quarvel: %1; a second start will not find this one")
                         .arg(noFolder.isEmpty() ? unguarded : noFolder),
                     QtWarningMsg);
        break;
    case SingleInstance::Claim::First:
        break;
    }
    // Ended by the session or from a terminal: the way Exit ends it.
    TerminationSignals termination;
    QObject::connect(&termination, &TerminationSignals::received, &app, &TApplication::Terminate);

    // The autostart entry is the ticker's one way of starting at login. A session manager
    // that saves the session (Xfce's does by default) would otherwise restart it at the next
    // login: with autostart off, twice with it on, not docked, and after the program is gone.
    QObject::connect(&app, &QGuiApplication::saveStateRequest, &app, [](QSessionManager& manager) {
        manager.setRestartHint(QSessionManager::RestartNever);
    });

    app.setTitle(QStringLiteral("Quarvel"));
    app.setWindowIcon(assets::windowIcon());
    installFontSubstitutes();

    // The strip's first picture waits for nothing it does not show.
    TickerDependencies dependencies = hooks.dependencies;
    dependencies.firstPictureFirst = true;
    std::unique_ptr<Windows> windows;
    QString failure;
    try {
        windows = std::make_unique<Windows>(std::move(dependencies));
        if (hooks.windowsCreated)
            hooks.windowsCreated();
    } catch (const std::exception& error) {
        failure = QString::fromLocal8Bit(error.what());
    } catch (...) {
        //: Stands for %1 in the message that Quarvel could not start.
        failure = QCoreApplication::translate("Startup", "an unknown error");
    }
    if (!failure.isNull()) {
        windows.reset();
        if (hooks.report)
            hooks.report(
                //: The message box when the program cannot start; %1 says why (in English
                //: where it comes from the system).
                QCoreApplication::translate("Startup",
                                            "Quarvel could not start: %1\n\nInstall the program "
                                            "again; if this keeps happening, report this "
                                            "message to its maker.")
                    .arg(failure));
        return 1;
    }

    QObject::connect(&instance, &SingleInstance::comeForwardAsked, &windows->ticker(),
                     &TTickerForm::comeForward);
    windows->ticker().show(); // runs PrepareTicker before any event is dispatched
    return app.exec();
}

} // namespace quarvel
