// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QTest>

#include "TestHome.h"
#include "application/Application.h"
#include "controls/Fonts.h"

// Runs a QtTest class of the windows under the program's own application object, with the
// fonts the ticker uses.
#define QUARVEL_TEST_MAIN(TestClass) QUARVEL_TEST_MAIN_AT_SCALE(TestClass, "")

// The same on a screen scaled by `scaleFactor` (QT_SCALE_FACTOR, read when the application
// object is made): a factor of "2" gives a device pixel ratio of 2. "" leaves the scale be.
#define QUARVEL_TEST_MAIN_AT_SCALE(TestClass, scaleFactor)                                         \
    int main(int argc, char** argv) {                                                              \
        if (*scaleFactor)                                                                          \
            qputenv("QT_SCALE_FACTOR", scaleFactor);                                               \
        testing::TestHome home;                                                                    \
        TApplication app(argc, argv);                                                              \
        quarvel::installFontSubstitutes();                                                         \
        TestClass test;                                                                            \
        return QTest::qExec(&test, argc, argv);                                                    \
    }
