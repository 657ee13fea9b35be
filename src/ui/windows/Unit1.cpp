// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "Unit1.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QShowEvent>
#include <QSignalBlocker>

#include <algorithm>
#include <utility>

#include "access/WindowRole.h"
#include "application/Application.h"
#include "controls/Fonts.h"
#include "desktop/Autostart.h"
#include "desktop/Worker.h"
#include "files/Paths.h"
#include "geometry/FrameFit.h"
#include "platform/WindowState.h"

TForm1* Form1 = nullptr;

namespace quarvel::settings {

QString settingsFilePath() {
    return GetWindowsDir() + QStringLiteral("ticker.ini");
}

QString executablePath() {
    return QCoreApplication::applicationFilePath();
}

void renewAutostart() {
    renewAutostart(executablePath());
}

void renewAutostart(const QString& executable) {
    if (autostart::alwaysAutorun(settingsFilePath()))
        autostart::writeEntry(executable, autostart::Switch::Keep);
}

} // namespace quarvel::settings

namespace {
// Where the window first shows, and room for a frame around it (a title bar and borders) as
// window managers draw one, before the frame itself is known.
constexpr QPoint kPlace(589, 315);
constexpr QMargins kFrameRoom(8, 40, 8, 8);
} // namespace

// A window of its own rather than a dialog: Qt makes a dialog with no parent the transient
// of its hidden client leader, which window managers take for an invalid owner or for the
// whole program, and then show the window on every workspace along with the strip. Nor
// does it belong to the strip, which is on every workspace. Its frame is a dialog's all
// the same: a title with a close button, and a size fixed by its size hints.
TForm1::TForm1(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    //: The title of the Settings window.
    setWindowTitle(tr("Settings"));
    quarvel::setAccessibleWindowRole(this, QAccessible::Dialog);
    setFont(quarvel::fontFor(quarvel::FontRole::Window).font);
    setFixedSize(218, 46);
    move(kPlace);
    // Autostart here means the login's autostart entry. The box is as wide as its caption
    // needs in the window's font, so the caption is drawn whole, and stays within the window.
    //: The one check box of the Settings window.
    CheckBox1 = new QCheckBox(tr("Automatically start at login"), this);
    const int needed = CheckBox1->sizeHint().width();
    // A caption longer than the window has room for (in another language) widens it, with
    // the margin at the right that it has at the left; one that fits leaves it as it is.
    if (needed > width() - 8)
        setFixedSize(8 + needed + 8, height());
    CheckBox1->setGeometry(8, 16, std::min(needed, width() - 8), 17);
    CheckBox1->setChecked(false);
    connect(CheckBox1, &QCheckBox::toggled, this,
            [this] { guarded(CheckBox1, [this] { CheckBox1Click(CheckBox1); }); });
}

void TForm1::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (event->spontaneous())
        return;
    if (!std::exchange(m_shownBefore, true)) {
        // Its place was chosen for a screen of 96 dpi. On a smaller or scaled one the window
        // would stand partly off the screen, its close button with it: there it shows
        // centred in the work area instead. Later showings keep where the user left it.
        move(quarvel::frame::placeWithin(kPlace, size(), kFrameRoom,
                                         quarvel::workAreas().primaryWorkArea));
    }
    guarded(this, [this] { FormShow(this); });
}

void TForm1::keyPressEvent(QKeyEvent* event) {
    // Escape closes the window as it closes a dialog, and as the close button does: hidden,
    // with the box as it was.
    if (event->matches(QKeySequence::Cancel)) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TForm1::FormShow(QObject*) {
    using namespace quarvel;
    const bool on = Worker::call([] {
        autostart::openFolder();
        // An entry the desktop's startup tool turned off starts nothing: it counts as absent.
        return autostart::entryOn();
    });
    if (on)
        CheckBox1->setChecked(true); // a change runs CheckBox1Click, which rewrites the entry
}

void TForm1::CheckBox1Click(QObject*) {
    using namespace quarvel;
    const bool checked = CheckBox1->isChecked();
    try {
        Worker::run([checked, executable = settings::executablePath()] {
            autostart::openFolder();
            if (checked) {
                autostart::writeEntry(executable, autostart::Switch::TurnOn);
                return;
            }
            // The record first: when it cannot be written, nothing has changed, and the
            // entry is not gone while the next start would write it again.
            autostart::recordAutorunOff(settings::settingsFilePath());
            autostart::deleteEntry();
        });
    } catch (...) {
        // The box shows what is on disk, not what was asked for; the error goes on to be
        // reported.
        const bool on = Worker::call([] { return autostart::entryOn(); });
        const QSignalBlocker quiet(CheckBox1);
        CheckBox1->setChecked(on);
        throw;
    }
}
