// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QCoreApplication>
#include <QStringList>
#include <QTest>
#include <QUrl>

#include <exception>
#include <functional>
#include <optional>

#include "TestHome.h"
#include "desktop/QuitGate.h"
#include "desktop/Worker.h"
#include "files/ProfileFile.h"
#include "info/content.h"
#include "net/InfoCheck.h"

namespace testing {

inline const QString kChecking = QStringLiteral(" : checking for new info");
inline const QString kDisplaying = QStringLiteral(" : displaying new info");

// The ticker's checks as its window drives them, with the window's part in the test's
// hands: the connectivity test answers `online`, the Log window's lines are noted in
// `logged`, and the refresh reads the info file as the window's does (on the worker, one
// line when it finds a document), noting the headline it would show in `shown`. Errors of
// the checks that ran under the error policy are noted in `caught`.
class CheckFixture {
public:
    explicit CheckFixture(const QUrl& infoUrl)
        : check(infoUrl,
                [this](const QUrl&) {
                    return quarvel::Reach{online, online ? QStringLiteral("a test's route")
                                                         : QStringLiteral("a test's cut")};
                },
                {.log = [this](const QString& message) { logged.append(message); },
                 .refresh = [this] { refresh(); },
                 .infoShown = [this] { return infoShown; },
                 .quitAsked = [] { return false; },
                 .guarded = [this](const std::function<void()>& run) { guarded(run); },
                 .said = {}}) {}

    bool online = true;
    QStringList logged;
    QString shown = QStringLiteral("No info"); // as the headline's label starts
    bool infoShown = false;                    // a refresh found a document
    QStringList caught;
    quarvel::InfoCheck check;

    // The display refresh, as DisplayInfo reads the file.
    void refresh() {
        std::optional<quarvel::content::InfoDocument> document;
        quarvel::Worker::run([&document] {
            quarvel::ProfileFile file(quarvel::content::infoFilePath());
            document = quarvel::content::readDocument(file);
        });
        if (!document)
            return;
        logged.append(kDisplaying);
        shown = document->contents[0];
        infoShown = true;
    }

    // Runs `run` as a handler runs, under the error policy: what it throws is noted.
    void guarded(const std::function<void()>& run) {
        try {
            run();
        } catch (const std::exception& error) {
            caught.append(QString::fromLocal8Bit(error.what()));
        }
    }

    // A check asked for from the menu: run under the error policy.
    void ask() {
        guarded([this] { check.update(); });
    }
};

} // namespace testing

// Runs a QtTest class of the checks with what the program's application object makes for
// them: the quit gate for their nested waits and the worker for their file work.
#define QUARVEL_CHECK_TEST_MAIN(TestClass)                                                         \
    int main(int argc, char** argv) {                                                              \
        testing::TestHome home;                                                                    \
        QCoreApplication app(argc, argv);                                                          \
        quarvel::QuitGate gate;                                                                    \
        quarvel::Worker worker;                                                                    \
        TestClass test;                                                                            \
        return QTest::qExec(&test, argc, argv);                                                    \
    }
