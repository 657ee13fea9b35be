#pragma once

#include <QPixmap>
#include <QRect>
#include <QStringList>
#include <QTimer>

#include <functional>

#include "Fonts.h"

class GraphicControl;

// What a light control needs of the window that draws it: it has no window of its own.
class ControlHost {
public:
    virtual ~ControlHost() = default;
    // `area` of the window changed because of `control` and must be drawn again; controls
    // created after it that overlap the area learn that their background changed.
    virtual void invalidateArea(const GraphicControl* control, const QRect& area) = 0;
    // Draws what the window shows beneath `control` inside `area` (window coordinates),
    // with the painter's origin at the top-left corner of `area`.
    virtual void paintBeneath(const GraphicControl* control, QPainter& painter,
                              const QRect& area) = 0;
};

// A control drawn by its window, in creation order, like a VCL graphic control: a
// rectangle, a way to paint itself and the events bound to it. The window routes each
// mouse event to the last-created control under the pointer.
class GraphicControl {
public:
    using Notify = std::function<void(GraphicControl* sender)>;
    using MouseDown = std::function<void(GraphicControl* sender, Qt::MouseButton button,
                                         Qt::KeyboardModifiers shift, QPoint at)>;

    GraphicControl(ControlHost& host, QString name, const QRect& bounds);
    virtual ~GraphicControl() = default;
    GraphicControl(const GraphicControl&) = delete;
    GraphicControl& operator=(const GraphicControl&) = delete;

    const QString& name() const { return m_name; }
    const QRect& bounds() const { return m_bounds; }
    int width() const { return m_bounds.width(); }
    int height() const { return m_bounds.height(); }

    // Paints the control; the painter is the window's, in window coordinates.
    virtual void paint(QPainter& painter) = 0;
    // True when painting covers every pixel of the bounds.
    virtual bool isOpaque() const { return false; }
    // Something beneath the control changed inside `area`.
    virtual void backgroundChanged(const QRect& area) { Q_UNUSED(area); }

    Qt::CursorShape cursor = Qt::ArrowCursor;
    Notify OnClick;
    Notify OnDblClick;
    MouseDown OnMouseDown;

protected:
    void setBounds(const QRect& bounds);
    void invalidate() { m_host.invalidateArea(this, m_bounds); }
    ControlHost& host() { return m_host; }

private:
    ControlHost& m_host;
    QString m_name;
    QRect m_bounds;
};

// A picture drawn opaque at its natural size at the control's top-left corner.
class TImage : public GraphicControl {
public:
    TImage(ControlHost& host, QString name, const QRect& bounds, QPixmap picture);
    void paint(QPainter& painter) override;
    bool isOpaque() const override;
    const QPixmap& picture() const { return m_picture; }

private:
    QPixmap m_picture;
};

// A transparent one-line label: only its text is drawn, left-aligned at the top of its
// box. "&" underlines the next character and is not drawn; "&&" draws one "&". An
// auto-sized label takes the width of its text and its font's one-line height; a fixed
// one keeps its box and cuts off what does not fit.
class TLabel : public GraphicControl {
public:
    TLabel(ControlHost& host, QString name, const QRect& bounds, const FontSpec& font,
           bool autoSize, const QString& caption);
    void paint(QPainter& painter) override;

    const QString& caption() const { return m_caption; }
    void setCaption(const QString& caption);
    bool autoSize() const { return m_autoSize; }
    const FontSpec& font() const { return m_font; }

    // The width `text` takes on screen in `font`, with the ampersand rule applied.
    static int textWidth(const QFont& font, const QString& text);
    // `text` as drawn: each "&" takes the character after it; "&&" leaves one "&".
    static QString withoutAmpersands(const QString& text);

private:
    FontSpec m_font;
    bool m_autoSize;
    QString m_caption;
};

// The scrolling line of the title strip: one line of text entering at the right edge and
// leaving at the left, a pass of 200 steps at one step every 100 ms, repeated without end.
// "<b>" and "</b>" switch bold type on and off. Each frame is composed in the window's
// backing store (what the window shows beneath, kept in a picture, then the visible slice
// of the line, drawn once into a picture) and put on the screen in one operation; the text
// is measured and drawn only when the lines or the font change.
class TScrollText : public GraphicControl {
public:
    static constexpr int kInterval = 100; // ms per step

    TScrollText(ControlHost& host, QString name, const QRect& bounds, const FontSpec& font,
                const QStringList& lines);
    void paint(QPainter& painter) override;
    bool isOpaque() const override { return true; }
    void backgroundChanged(const QRect& area) override;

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
    // What the area shows at `step`: what lies beneath, then the slice of the line;
    // `origin` is the area's top-left corner on the painter's device.
    void drawFrame(QPainter& painter, QPoint origin, int step);
    QPixmap drawLine(const Line& line) const;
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
