#pragma once

#include <QPixmap>
#include <QStringList>
#include <QTimer>

#include "Fonts.h"
#include "GraphicControl.h"

namespace quarvel {

// The scrolling line of the title strip: one line of text entering at the right edge and
// leaving at the left, a pass of 200 steps at one step every 100 ms, repeated without end.
// "<b>" and "</b>" switch bold type on and off. Each frame is composed in the window's
// backing store (what the window shows beneath, kept in a picture, then the visible slice
// of the line, drawn once into a picture) and put on the screen in one operation; the text
// is measured and drawn only when the lines or the font change.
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

    // One tick of the step timer; public so that tests can step without waiting.
    void advance();

    // The frame of the current step as it is painted on the window.
    const QPixmap& frame();

private:
    struct Segment {
        QString text;
        bool bold;
        int width;
    };
    struct Line {
        QList<Segment> segments;
        int drawnWidth = 0;
        QPixmap picture; // the whole line, drawn once; null when drawn per step
    };
    static constexpr int kPictureMargin = 4;
    static constexpr int kMaxPictureWidth = 32000;

    void measure();
    int frameStep();
    QPixmap drawPicture(const Line& line) const;

    // A frame: what lies beneath the area, then each line at its place for `step`.
    // `origin` is the area's top-left corner on the painter's device.
    void drawFrame(QPainter& painter, QPoint origin, int step);
    void drawBackground(QPainter& painter, QPoint origin);
    void drawLine(QPainter& painter, QPoint origin, const Line& line, QPoint at) const;
    void drawSlice(QPainter& painter, QPoint origin, const Line& line, QPoint at) const;
    void drawSegments(QPainter& painter, const Line& line, int x, int top) const;

    FontSpec m_font;
    QFont m_boldFont;
    QStringList m_lines;
    QList<Line> m_layout;
    int m_textWidth = 0;
    int m_lineHeight = 0;
    int m_step = 0;
    int m_frameStep = 0; // the step the next frame shows, once chosen
    bool m_scrolling = false;
    bool m_frameStepChosen = false;
    bool m_backgroundValid = false;
    QPixmap m_background;
    QPixmap m_frame;
    QTimer m_timer;
};

} // namespace quarvel
