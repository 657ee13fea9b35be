// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include <QMouseEvent>
#include <QPainter>
#include <QTest>

#include "TestMain.h"
#include "controls/ControlSurface.h"

using quarvel::ControlHost;
using quarvel::ControlSurface;
using quarvel::GraphicControl;

namespace {

// A control that fills its box with one colour (or only its middle, when transparent) and
// notes what happens to it.
class Swatch : public GraphicControl {
public:
    Swatch(ControlHost& host, QString name, const QRect& bounds, QColor colour, bool opaque)
        : GraphicControl(host, std::move(name), bounds), m_colour(colour), m_opaque(opaque) {}
    void paint(QPainter& painter) override {
        painter.fillRect(m_opaque ? bounds() : bounds().adjusted(2, 2, -2, -2), m_colour);
    }
    bool isOpaque() const override { return m_opaque; }
    void backgroundChanged(const QRect& area) override { changedBeneath.append(area); }
    void resize(const QRect& bounds) { setBounds(bounds); }
    void repaint() { invalidate(); }

    QList<QRect> changedBeneath;

private:
    QColor m_colour;
    bool m_opaque;
};

void mouse(QWidget& surface, QEvent::Type type, QPoint at, Qt::MouseButton button,
           Qt::MouseButtons held) {
    QMouseEvent event(type, QPointF(at), QPointF(surface.mapToGlobal(at)), button, held,
                      Qt::NoModifier);
    QApplication::sendEvent(&surface, &event);
}

// Three overlapping controls, created in this order: a picture-like opaque background over
// the whole surface, an opaque box, and a transparent box lying partly over it.
struct Surface {
    ControlSurface widget;
    Swatch* back = widget.addControl<Swatch>("back", QRect(0, 0, 100, 50), Qt::gray, true);
    Swatch* box = widget.addControl<Swatch>("box", QRect(10, 10, 30, 20), Qt::red, true);
    Swatch* glass = widget.addControl<Swatch>("glass", QRect(30, 15, 30, 20), Qt::blue, false);
    QStringList seen;

    Surface() {
        widget.resize(120, 60);
        for (Swatch* swatch : {back, box, glass}) {
            const QString name = swatch->name();
            swatch->OnMouseDown = [this, name](GraphicControl*, Qt::MouseButton button,
                                               Qt::KeyboardModifiers, QPoint at) {
                seen.append(QStringLiteral("%1 down %2 at %3,%4")
                                .arg(name)
                                .arg(button == Qt::LeftButton ? "left" : "other")
                                .arg(at.x())
                                .arg(at.y()));
            };
            swatch->OnClick = [this, name](GraphicControl*) { seen.append(name + " click"); };
            swatch->OnDblClick = [this, name](GraphicControl*) { seen.append(name + " double"); };
        }
    }
    QImage grab() { return widget.grab().toImage().convertToFormat(QImage::Format_RGB32); }
};

} // namespace

class TestControlSurface : public QObject {
    Q_OBJECT
private slots:
    void theLastCreatedControlUnderThePointerTakesThePress_data() {
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<QString>("seen");
        QTest::newRow("background alone") << QPoint(80, 5) << "back down left at 80,5";
        QTest::newRow("box over background") << QPoint(12, 12) << "box down left at 2,2";
        QTest::newRow("transparent glass over box") << QPoint(35, 20) << "glass down left at 5,5";
        QTest::newRow("outside every control") << QPoint(110, 55) << "";
    }
    void theLastCreatedControlUnderThePointerTakesThePress() {
        QFETCH(QPoint, at);
        QFETCH(QString, seen);
        Surface surface;
        mouse(surface.widget, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
        QCOMPARE(surface.seen.join(u'|'), seen);
    }

    void aControlThatHandlesNothingStillHidesThoseBeneath() {
        Surface surface;
        surface.glass->OnMouseDown = nullptr;
        surface.glass->OnClick = nullptr;
        mouse(surface.widget, QEvent::MouseButtonPress, {35, 20}, Qt::LeftButton, Qt::LeftButton);
        mouse(surface.widget, QEvent::MouseButtonRelease, {35, 20}, Qt::LeftButton, Qt::NoButton);
        QVERIFY(surface.seen.isEmpty());
    }

    void aClickIsALeftPressAndReleaseOverTheSameControl_data() {
        QTest::addColumn<Qt::MouseButton>("button");
        QTest::addColumn<QPoint>("releaseAt");
        QTest::addColumn<QString>("seen");
        QTest::newRow("left, same control")
            << Qt::LeftButton << QPoint(15, 25) << "box down left at 2,2|box click";
        QTest::newRow("left, released on another control")
            << Qt::LeftButton << QPoint(80, 5) << "box down left at 2,2";
        QTest::newRow("right button")
            << Qt::RightButton << QPoint(15, 25) << "box down other at 2,2";
    }
    void aClickIsALeftPressAndReleaseOverTheSameControl() {
        QFETCH(Qt::MouseButton, button);
        QFETCH(QPoint, releaseAt);
        QFETCH(QString, seen);
        Surface surface;
        mouse(surface.widget, QEvent::MouseButtonPress, {12, 12}, button, button);
        mouse(surface.widget, QEvent::MouseButtonRelease, releaseAt, button, Qt::NoButton);
        QCOMPARE(surface.seen.join(u'|'), seen);
    }

    void aDoubleClickComesBeforeItsPress() {
        Surface surface;
        mouse(surface.widget, QEvent::MouseButtonPress, {80, 5}, Qt::LeftButton, Qt::LeftButton);
        mouse(surface.widget, QEvent::MouseButtonRelease, {80, 5}, Qt::LeftButton, Qt::NoButton);
        mouse(surface.widget, QEvent::MouseButtonDblClick, {80, 5}, Qt::LeftButton, Qt::LeftButton);
        mouse(surface.widget, QEvent::MouseButtonRelease, {80, 5}, Qt::LeftButton, Qt::NoButton);
        // The second release is no click: the press it ends was the double-click's.
        QCOMPARE(surface.seen, (QStringList{"back down left at 80,5", "back click", "back double",
                                            "back down left at 80,5"}));
    }

    void anErrorInAHandlerIsDiscardedAndTheSurfaceGoesOn() {
        Surface surface;
        QStringList caught;
        TApplication::instance()->setExceptionHandler(
            [&](QObject*, const std::exception& error) { caught.append(error.what()); });
        surface.box->OnMouseDown = [](GraphicControl*, Qt::MouseButton, Qt::KeyboardModifiers,
                                      QPoint) { throw std::runtime_error("broken handler"); };
        mouse(surface.widget, QEvent::MouseButtonPress, {12, 12}, Qt::LeftButton, Qt::LeftButton);
        mouse(surface.widget, QEvent::MouseButtonRelease, {12, 12}, Qt::LeftButton, Qt::NoButton);
        TApplication::instance()->setExceptionHandler({});
        QCOMPARE(caught, QStringList{"broken handler"});
        QCOMPARE(surface.seen, QStringList{"box click"}); // the click still comes
    }

    void theCursorIsThatOfTheControlUnderThePointer() {
        Surface surface;
        surface.box->cursor = Qt::PointingHandCursor;
        mouse(surface.widget, QEvent::MouseMove, {12, 12}, Qt::NoButton, Qt::NoButton);
        QCOMPARE(surface.widget.cursor().shape(), Qt::PointingHandCursor);
        mouse(surface.widget, QEvent::MouseMove, {35, 20}, Qt::NoButton, Qt::NoButton);
        QCOMPARE(surface.widget.cursor().shape(), Qt::ArrowCursor); // the glass lies on top
    }

    void controlsArePaintedInCreationOrderOverWhite() {
        Surface surface;
        const QImage shot = surface.grab();
        QCOMPARE(QColor(shot.pixel(110, 55)), QColor(Qt::white)); // no control there
        QCOMPARE(QColor(shot.pixel(80, 5)), QColor(Qt::gray));
        QCOMPARE(QColor(shot.pixel(12, 12)), QColor(Qt::red));
        QCOMPARE(QColor(shot.pixel(35, 20)), QColor(Qt::blue)); // the glass's middle, on top
        QCOMPARE(QColor(shot.pixel(30, 15)), QColor(Qt::red));  // its edge shows the box
        QCOMPARE(QColor(shot.pixel(58, 33)), QColor(Qt::gray)); // and the background
    }

    void aChangedBoxIsDrawnAgainAndLaterControlsLearnOfIt() {
        Surface surface;
        surface.grab();
        surface.box->resize(QRect(10, 10, 10, 10)); // no longer beneath the glass's edge
        const QImage shot = surface.grab();
        QCOMPARE(QColor(shot.pixel(30, 15)), QColor(Qt::gray));
        QCOMPARE(surface.glass->changedBeneath, QList<QRect>{QRect(10, 10, 30, 20)});
        QVERIFY(surface.back->changedBeneath.isEmpty()); // created earlier: lies beneath
        surface.back->repaint();
        QCOMPARE(surface.box->changedBeneath, QList<QRect>{QRect(0, 0, 100, 50)});
    }

    void whatLiesBeneathAControlIsPaintedWithoutIt() {
        Surface surface;
        QImage beneath(30, 20, QImage::Format_RGB32);
        QPainter painter(&beneath);
        static_cast<ControlHost&>(surface.widget)
            .paintBeneath(surface.glass, painter, surface.glass->bounds());
        painter.end();
        QCOMPARE(QColor(beneath.pixel(0, 0)), QColor(Qt::red));   // the box at (30, 15)
        QCOMPARE(QColor(beneath.pixel(5, 5)), QColor(Qt::red));   // not the glass
        QCOMPARE(QColor(beneath.pixel(15, 5)), QColor(Qt::gray)); // right of the box
    }
};

QUARVEL_TEST_MAIN(TestControlSurface)
#include "tst_control_surface.moc"
