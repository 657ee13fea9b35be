#pragma once

#include <QTest>

#include "Application.h"
#include "Fonts.h"
#include "TestHome.h"

// Runs a QtTest class of the windows under the program's own application object, with the
// fonts the ticker uses.
#define QUARVEL_TEST_MAIN(TestClass)                                                               \
    int main(int argc, char** argv) {                                                              \
        testing::TestHome home;                                                                    \
        TApplication app(argc, argv);                                                              \
        quarvel::installFontSubstitutes();                                                         \
        TestClass test;                                                                            \
        return QTest::qExec(&test, argc, argv);                                                    \
    }
