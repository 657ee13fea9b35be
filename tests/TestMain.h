#pragma once

#include <QTest>

#include "Application.h"
#include "Fonts.h"

// Runs a QtTest class under the program's own application object, with the fonts the
// ticker uses.
#define QUARVEL_TEST_MAIN(TestClass)                                                               \
    int main(int argc, char** argv) {                                                              \
        TApplication app(argc, argv);                                                              \
        installFontSubstitutes();                                                                  \
        TestClass test;                                                                            \
        return QTest::qExec(&test, argc, argv);                                                    \
    }
