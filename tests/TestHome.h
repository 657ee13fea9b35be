// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QTemporaryDir>
#include <QtGlobal>

namespace testing {

// Data and config folders of the test's own, so that no test touches the files of the
// person running it. Set before the application object exists, as the program reads them.
class TestHome {
public:
    TestHome() {
        qputenv("XDG_DATA_HOME", m_home.filePath("data").toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", m_home.filePath("config").toLocal8Bit());
    }

private:
    QTemporaryDir m_home;
};

} // namespace testing
