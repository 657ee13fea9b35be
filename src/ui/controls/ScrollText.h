// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QPixmap>
#include <QStringList>
#include <QTimer>

#include <memory>

#include "Fonts.h"
#include "GraphicControl.h"

class QTextLayout;

namespace quarvel {

// The scrolling line of the title strip: one line of text entering at the right edge and
// leaving at the left, a pass of 200 steps at one step every 100 ms, repeated without end.
// "<b>" and "</b>" switch bold type on and off. A line is one paragraph under the Unicode
// bidirectional rules, its bold and regular parts included, in the direction of its own
// text; a right-to-left one runs the pass mirrored, entering at the left edge and leaving
// at the right, so that it too shows its start first. Each frame is composed in the window's
// backing store (what the window shows beneath, kept in a picture, then the visible slice
// of the line, drawn once into a picture as tall as the area) and put on the screen in one
// operation. The text is measured only when the lines or the font change, and drawn into
// its picture only when they, what lies beneath or the device pixel ratio change; both
// pictures are made at the ratio of the device painted on. Every frame is what drawing the
// text straight into the window would give: where a kept picture could not give that (rows
// beneath that change colour along their length, a ratio that is not a whole number, a line
// too wide for a pixmap) the text is drawn at each step instead.
class ScrollText : public GraphicControl {
public:
    static constexpr int kInterval = 100; // ms per step

    ScrollText(ControlHost& host, QString name, const QRect& bounds, const FontSpec& font,
               const QStringList& lines);
    void paint(QPainter& painter) override;
    bool isOpaque() const override { return true; }
    void backgroundChanged(const QRect& area) override;
    // Static text named by its whole lines as they read, without the bold markers; nothing
    // while it is idle, when it shows nothing. The steps do not change it.
    QString accessibleName() const override;

    // Empties the lines and appends `line`; the current step is kept.
    void replaceLines(const QString& line);
    const QStringList& lines() const { return m_lines; }

    // Starting: from idle, with at least one line, draws step 0 at once and starts the
    // step timer. Scrolling never stops in this program.
    void setScroll(bool scroll);
    bool isScrolling() const { return m_scrolling; }

    int step() const { return m_step; }
    int textWidth() const { return m_textWidth; }
    // What `line` counts for the place and speed of the text: its width in the control's
    // font in regular style, as stored, bold markers counted as ordinary characters.
    int widthOf(const QString& line) const;

    // One tick of the step timer; public so that tests can step without waiting.
    void advance();

    // The frame of the current step as it is painted on a window of `devicePixelRatio`.
    const QPixmap& frame(qreal devicePixelRatio = 1);

private:
    struct Segment {
        QString text;
        bool bold;
        int width;
    };
    struct Line {
        QList<Segment> segments;
        // The line laid out as one paragraph, where the bidirectional rules place some of
        // it out of its stored order; else the segments are drawn one after another.
        std::shared_ptr<const QTextLayout> paragraph;
        bool rightToLeft = false; // the paragraph's direction
        int drawnWidth = 0;
        int top = 0; // of the line's box in the area
        // Kept for the current device pixel ratio: the line over what lies beneath it, as
        // tall as the area, of which the rows of device pixels [firstRow, endRow) hold ink.
        // No picture and no rows: the line leaves no ink in the area; no picture but
        // `perStep`: it is drawn at each step.
        QPixmap picture;
        int firstRow = 0;
        int endRow = 0;
        bool perStep = true;
    };
    // What lies beneath the area, row by row of device pixels: a row's colour, if it has one.
    struct Beneath {
        QList<QRgb> colour;
        QList<bool> oneColour;
    };
    static constexpr int kPictureMargin = 4;
    static constexpr int kMaxPictureWidth = 32000; // device pixels

    void measure();
    // The left edges of the line's box and of its drawn run at `step`, inside the area.
    struct Place {
        int box;
        int run;
    };
    Place placeAt(const Line& line, int step) const;
    int frameStep();
    // Keeps what lies beneath the area, and each line drawn over it, for painting on a
    // device of whole-number `ratio`, unless they are kept already.
    void prepare(qreal ratio);
    Beneath beneath() const;
    void drawPicture(Line& line, const Beneath& beneath) const;

    // A frame: what lies beneath the area, then each line at its place for `step`.
    // `origin` is the area's top-left corner on the painter's device.
    void drawFrame(QPainter& painter, QPoint origin, int step);
    void drawLine(QPainter& painter, QPoint origin, const Line& line, int step,
                  bool fromPicture) const;
    void drawSlice(QPainter& painter, QPoint origin, const Line& line, QPoint run) const;
    void drawSegments(QPainter& painter, const Line& line, int x, int top) const;

    FontSpec m_font;
    QFont m_boldFont;
    QStringList m_lines;
    QList<Line> m_layout;
    int m_textWidth = 0;
    int m_lineHeight = 0;
    int m_pictureMargin = kPictureMargin; // room beside a line's run for ink past its ends
    int m_step = 0;
    int m_frameStep = 0; // the step the next frame shows, once chosen
    bool m_scrolling = false;
    bool m_frameStepChosen = false;
    bool m_backgroundValid = false;
    bool m_picturesValid = false;
    qreal m_ratio = 0; // the device pixel ratio the pictures are made at
    QPixmap m_background;
    QPixmap m_frame;
    QTimer m_timer;
};

} // namespace quarvel
