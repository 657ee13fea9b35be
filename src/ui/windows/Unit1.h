// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QWidget>

class QCheckBox;

// The Settings window: one check box that turns the automatic start at login on and off.
// It is created hidden, shown by the ticker's menu, and closing it only hides it.
class TForm1 : public QWidget {
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);

    QCheckBox* CheckBox1 = nullptr; // "Automatically start ..."

    // Shown from hidden: ticks the box when the autostart entry is there and not turned off
    // by the desktop (never unticks).
    void FormShow(QObject* Sender);
    // After every change of the box: writes the entry (on, whatever the desktop's switch
    // said), or records in ticker.ini that the user turned autostart off and deletes it.
    // When that fails, the box is set back to what is on disk and the error passes on. The
    // files are read and written on the program's worker, the window waiting in a nested
    // wait, as FormShow's reading does.
    void CheckBox1Click(QObject* Sender);

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool m_shownBefore = false;
};

// The Settings window of the running program, while it exists.
extern TForm1* Form1;

// What the ticker asks of the autostart setting.
namespace quarvel::settings {

// The settings file in the data folder.
QString settingsFilePath();
// The running program's executable, which the autostart entry starts.
QString executablePath();
// The start-up step: writes the autostart entry again unless ticker.ini records that the
// user turned autostart off; an entry the desktop turned off stays off. Throws
// std::runtime_error when the entry cannot be written.
void renewAutostart();
// The same for the program at `executable`; it touches files only, and may run on the
// worker.
void renewAutostart(const QString& executable);

} // namespace quarvel::settings
