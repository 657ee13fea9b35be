#pragma once

#include <QTemporaryDir>
#include <QTest>

#include "Application.h"
#include "Fonts.h"

// Runs a QtTest class under the program's own application object, with the fonts the
// ticker uses, and with data and config folders of its own so that no test touches the
// files of the person running it.
#define QUARVEL_TEST_MAIN(TestClass)                                                               \
    int main(int argc, char** argv) {                                                              \
        QTemporaryDir home;                                                                        \
        qputenv("XDG_DATA_HOME", home.filePath("data").toLocal8Bit());                             \
        qputenv("XDG_CONFIG_HOME", home.filePath("config").toLocal8Bit());                         \
        TApplication app(argc, argv);                                                              \
        installFontSubstitutes();                                                                  \
        TestClass test;                                                                            \
        return QTest::qExec(&test, argc, argv);                                                    \
    }
