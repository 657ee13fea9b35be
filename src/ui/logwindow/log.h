// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>

#include "LogView.h"

// The Log window: what the ticker did and when, one line per event, held in memory only.
// It stays hidden until the menu shows it; closing it only hides it.
class TlogForm : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 504; // outer size
    static constexpr int kHeight = 423;

    explicit TlogForm(QWidget* parent = nullptr);

    // The text: every line added, held compactly, drawn where it is in view.
    quarvel::LogView* Memo1 = nullptr;
    // What of another window must stay in sight when the window first shows, on the screen
    // (the strip's title strip with its menu button); none where nothing is given.
    std::function<QRect()> keepInSight;

    // Appends the current time in the user's long time format followed by `message` as the
    // new last line. A caret resting at the end goes after it; what the reader set (a caret
    // elsewhere, a selection, a view scrolled up) stays.
    void AddLogLine(const QString& message);

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Fits the inside so that the window with its frame fills m_outerPlace, against a frame
    // the window manager has finished; `tick` counts the look towards the watch's end.
    void fitFrame(bool tick);

    bool m_shownBefore = false;
    QRect m_outerPlace; // where the first showing puts the window, frame included
    QTimer m_frameWatch;
    int m_frameChecks = 0;
    std::optional<QMargins> m_fittedFrame; // the frame the inside was last fitted to
    int m_quietChecks = 0;                 // looks since then that found it unchanged
};

extern TlogForm* logForm;

// Adds a line to the Log window of the running program; every message begins with " : ".
void AddLogLine(const QString& message);
