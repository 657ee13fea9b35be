// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The keyboard's focus frame on screens whose pixels Qt scales: by 1.5 and by 2 (run with
// QT_SCALE_FACTOR, as a desktop at 150 % or 200 % or with Xft.dpi 192 has it) and at 1.
// What the strip shows is read as painted piece by piece into its window (a grab of the
// widget would draw it whole anew, and hide what a piece left behind), and compared with a
// strip where the frame never was.
#include <QBackingStore>
#include <QPainter>
#include <QTest>

#include "FocusRound.h"
#include "StraightLine.h"
#include "TestMain.h"
#include "TickerFixture.h"
#include "info/content.h"
#include "windows/TickerUnit.h"

using testing::focusRoundAfter;
using testing::focusRoundAt;
using testing::kFocusRound;

namespace {

quarvel::content::InfoDocument withLinks(int emptied = 0) {
    quarvel::content::InfoDocument document;
    document.scrollingInfo = QStringLiteral("x");
    for (std::size_t i = 0; i < document.contents.size(); ++i)
        document.contents[i] = QString("item %1").arg(i + 1);
    if (emptied > 0)
        document.contents[std::size_t(emptied - 1)].clear();
    for (std::size_t i = 0; i < document.links.size(); ++i)
        document.links[i] = QString("https://links.example/%1").arg(i);
    return document;
}

// The full view with the keyboard, on the menu button.
bool prepare(TTickerForm& form, const quarvel::content::InfoDocument& document) {
    form.show();
    if (!QTest::qWaitForWindowExposed(&form))
        return false;
    form.DisplayDocument(document);
    form.ToggleView();
    form.activateWindow();
    if (!QTest::qWaitFor([&] { return form.hasFocus(); }))
        return false;
    return form.focusedControl() == form.Image5;
}

quarvel::GraphicControl* named(TTickerForm& form, const QString& name) {
    for (quarvel::GraphicControl* control : form.controls())
        if (control->name() == name)
            return control;
    return nullptr;
}

// The window as painted so far, in device pixels, the scrolling line blanked.
QImage shown(TTickerForm& form) {
    QCoreApplication::sendPostedEvents(); // the pieces asked for are painted now
    // The window's backing store itself, whole: the offscreen screen's grab of a window
    // gives only as many device pixels as the window has widget pixels.
    QPaintDevice* store = form.backingStore()->paintDevice();
    if (store->devType() != QInternal::Image)
        return {};
    QImage image = static_cast<QImage*>(store)->convertToFormat(QImage::Format_RGB32);
    image.setDevicePixelRatio(1);
    image = image.copy(QRect(QPoint(0, 0), form.size() * form.devicePixelRatioF()));
    const qreal ratio = form.devicePixelRatioF();
    const QRectF moving = QRectF(testing::kScrollArea);
    const QRect inDevice(
        QPoint(int(moving.left() * ratio) - 1, int(moving.top() * ratio) - 1),
        QPoint(int(moving.right() * ratio + ratio) + 1, int(moving.bottom() * ratio + ratio) + 1));
    for (int y = std::max(0, inDevice.top()); y <= std::min(image.height() - 1, inDevice.bottom());
         ++y)
        for (int x = std::max(0, inDevice.left());
             x <= std::min(image.width() - 1, inDevice.right()); ++x)
            image.setPixel(x, y, 0xff00ff);
    return image;
}

// Where two pictures differ, for the failure's message.
QString differences(const QImage& got, const QImage& wanted, qreal ratio) {
    if (got.size() != wanted.size())
        return QStringLiteral("sizes %1x%2 and %3x%4")
            .arg(got.width())
            .arg(got.height())
            .arg(wanted.width())
            .arg(wanted.height());
    QRect box;
    int count = 0;
    for (int y = 0; y < got.height(); ++y)
        for (int x = 0; x < got.width(); ++x)
            if (got.pixel(x, y) != wanted.pixel(x, y)) {
                box |= QRect(x, y, 1, 1);
                ++count;
            }
    return QStringLiteral("%1 device pixels differ within %2,%3 %4x%5 (window %6,%7)")
        .arg(count)
        .arg(box.x())
        .arg(box.y())
        .arg(box.width())
        .arg(box.height())
        .arg(box.x() / ratio)
        .arg(box.y() / ratio);
}

} // namespace

class TestFocusFrame : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        TTickerForm form(testing::kQuietTicker);
        qInfo("device pixel ratio %g", form.devicePixelRatioF());
    }

    // Tab and Shift+Tab pass links: each keeps nothing of the frame it had.
    void aFramePassedLeavesNothingBehind_data() {
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<QString>("focused");
        using L = QList<int>;
        QTest::newRow("Tab past the first link") << L{Qt::Key_Tab, Qt::Key_Tab} << focusRoundAt(2);
        QTest::newRow("Tab past four links")
            << L{Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Tab}
            << focusRoundAt(5);
        QTest::newRow("Shift+Tab back past three links")
            << L{Qt::Key_Backtab, Qt::Key_Backtab, Qt::Key_Backtab, Qt::Key_Backtab}
            << focusRoundAt(-4);
        QTest::newRow("round to the menu button")
            << L(kFocusRound.size(), Qt::Key_Tab) << focusRoundAt(0);
    }
    void aFramePassedLeavesNothingBehind() {
        QFETCH(QList<int>, keys);
        QFETCH(QString, focused);
        QImage passed;
        qreal ratio = 1;
        {
            testing::TickerFixture ticker;
            TTickerForm& form = ticker.form();
            QVERIFY(prepare(form, withLinks()));
            shown(form);
            for (const int key : keys) {
                QTest::keyClick(&form, Qt::Key(key));
                shown(form); // each step painted as it comes
            }
            QCOMPARE(form.focusedControl()->name(), focused);
            passed = shown(form);
            ratio = form.devicePixelRatioF();
        }
        testing::TickerFixture ticker;
        TTickerForm& form = ticker.form();
        QVERIFY(prepare(form, withLinks()));
        shown(form);
        form.setFocusedControl(named(form, focused));
        const QImage straight = shown(form);
        QVERIFY2(passed == straight, qPrintable(differences(passed, straight, ratio)));
    }

    // On a screen Qt does not scale, the frame is the ring a dotted pen draws over white, a
    // pixel outside the control's box.
    void isADottedRingOneToOne() {
        testing::TickerFixture ticker;
        TTickerForm& form = ticker.form();
        if (form.devicePixelRatioF() != 1)
            QSKIP("drawn in whole device pixels here, not as a pen of this size draws");
        QVERIFY(prepare(form, withLinks()));
        QTest::keyClick(&form, Qt::Key_Tab);
        QCOMPARE(form.focusedControl()->name(), focusRoundAt(1));
        const QImage framed = shown(form);
        form.setFocusedControl(form.Content15);
        QImage expected = shown(form);
        form.setFocusedControl(form.Content14);
        {
            QImage unframed = expected;
            QPainter painter(&expected);
            // Where the other frame is now: as it shows with the frame round Content14.
            const QRect other = form.Content15->bounds().adjusted(-1, -1, 1, 1);
            painter.drawImage(other.topLeft(), framed.copy(other));
            const QRect ring = form.Content14->bounds().adjusted(-1, -1, 0, 0);
            painter.setPen(QPen(Qt::white, 1));
            painter.drawRect(ring);
            painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
            painter.drawRect(ring);
            QVERIFY(unframed != expected);
        }
        QVERIFY2(framed == expected, qPrintable(differences(framed, expected, 1)));
    }

    // A focused link whose text goes gives the keyboard to the next one and keeps no edge of
    // its frame.
    void anEmptiedLinkKeepsNoEdgeOfItsFrame_data() {
        QTest::addColumn<int>("content"); // the link's ContentN
        QTest::newRow("the first link") << 14;
        QTest::newRow("a link in the middle") << 16;
        QTest::newRow("the last link") << 25;
    }
    void anEmptiedLinkKeepsNoEdgeOfItsFrame() {
        QFETCH(int, content);
        const QString link = QStringLiteral("Content%1").arg(content);
        const qsizetype tabs = kFocusRound.indexOf(link);
        const QString next = focusRoundAfter(link);
        QImage emptied;
        qreal ratio = 1;
        {
            testing::TickerFixture ticker;
            TTickerForm& form = ticker.form();
            QVERIFY(prepare(form, withLinks()));
            for (qsizetype i = 0; i < tabs; ++i)
                QTest::keyClick(&form, Qt::Key_Tab);
            QCOMPARE(form.focusedControl()->name(), link);
            shown(form);
            form.DisplayDocument(withLinks(content));
            QCOMPARE(form.focusedControl()->name(), next);
            emptied = shown(form);
            ratio = form.devicePixelRatioF();
        }
        testing::TickerFixture ticker;
        TTickerForm& form = ticker.form();
        QVERIFY(prepare(form, withLinks(content)));
        form.setFocusedControl(named(form, next));
        const QImage straight = shown(form);
        QVERIFY2(emptied == straight, qPrintable(differences(emptied, straight, ratio)));
    }
};

QUARVEL_TEST_MAIN(TestFocusFrame)
#include "tst_focus_frame.moc"
