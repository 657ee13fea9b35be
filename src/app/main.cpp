// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <QtGlobal>

#include "application/Application.h"
#include "desktop/CommandLine.h"
#include "desktop/SessionBus.h"
#include "desktop/Translations.h"
#include "log/Journal.h"
#include "net/InfoUrl.h"
#include "platform/DisplayProbe.h"
#include "windows/client.h"

namespace {

std::string variable(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

} // namespace

int main(int argc, char** argv) {
    namespace commandline = quarvel::commandline;
    namespace translations = quarvel::translations;
    // The user's language, for the answers to the command line already; the application
    // object made below takes it too.
    translations::use(translations::wanted(translations::environment()));
    // --help and --version answer before Qt starts: without a display, and touching no file.
    const commandline::Answer answer =
        commandline::read(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc),
                          QUARVEL_VERSION, builtInInfoUrl());
    std::fputs(answer.out.c_str(), stdout);
    std::fputs(answer.err.c_str(), stderr);
    if (answer.exit)
        return std::fflush(stdout) == 0 ? *answer.exit : 1;
    // Held open until Qt has its own connection.
    auto x11 = std::make_unique<quarvel::X11DisplayProbe>();
    const std::string runtimeFolder = variable("XDG_RUNTIME_DIR");
    const commandline::DisplayChoice display = commandline::chooseDisplay(
        answer, {variable("QT_QPA_PLATFORM"), variable("DISPLAY"), variable("WAYLAND_DISPLAY")},
        [&x11](const std::string& name) { return x11->opens(name); },
        [&runtimeFolder](const std::string& name) {
            return commandline::waylandDisplayAnswers(name, runtimeFolder);
        });
    if (!display.noDisplay.empty()) {
        // A start-up error, which the journal keeps when the session started the ticker.
        std::string why = display.noDisplay;
        if (!why.empty() && why.back() == '\n')
            why.pop_back();
        quarvel::journal::say(quarvel::journal::desktop(), QByteArray::fromStdString(why),
                              QtWarningMsg);
        return 1;
    }
    if (display.preferX11)
        qputenv("QT_QPA_PLATFORM", "xcb");
    quarvel::sessionbus::preventAutolaunch();
    TApplication app(argc, argv);
    x11.reset();
    return quarvel::run(app);
}
