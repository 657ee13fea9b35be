// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include <QTest>

#include "TestMain.h"
#include "controls/Image.h"
#include "controls/assets.h"
#include "pictures/Jpeg.h"

namespace {

struct FrameHeader {
    int marker = 0; // 0xC0 baseline, 0xC2 progressive ...
    int precision = 0;
    int height = 0;
    int width = 0;
    int components = 0;
};

// Reads the first start-of-frame segment of a JPEG file.
FrameHeader frameHeader(const QByteArray& data) {
    auto byte = [&](qsizetype i) { return static_cast<unsigned char>(data.at(i)); };
    qsizetype i = 2;
    while (i + 9 < data.size()) {
        if (byte(i) != 0xFF)
            return {};
        const int marker = byte(i + 1);
        const int length = byte(i + 2) << 8 | byte(i + 3);
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC)
            return {marker, byte(i + 4), byte(i + 5) << 8 | byte(i + 6),
                    byte(i + 7) << 8 | byte(i + 8), byte(i + 9)};
        i += 2 + length;
    }
    return {};
}

// The mean colour of each block of 8 x 8 pixels as laid out beside that of the same block in
// the dense picture: the largest difference of a colour channel. Small enough blocks for
// the look, large enough that where a stripe, a glyph's stem or an edge falls within a
// pixel hardly counts.
int blockDifference(const QImage& laidOut, const QImage& dense) {
    constexpr int n = 8;
    auto mean = [](const QImage& image, const QRect& block, int channel) {
        long long sum = 0;
        for (int y = block.top(); y <= block.bottom(); ++y)
            for (int x = block.left(); x <= block.right(); ++x) {
                const QRgb p = image.pixel(x, y);
                sum += channel == 0 ? qRed(p) : channel == 1 ? qGreen(p) : qBlue(p);
            }
        return double(sum) / (block.width() * block.height());
    };
    double largest = 0;
    for (int y = 0; y + n <= laidOut.height(); y += n)
        for (int x = 0; x + n <= laidOut.width(); x += n)
            for (int channel = 0; channel < 3; ++channel)
                largest = std::max(largest,
                                   qAbs(mean(laidOut, QRect(x, y, n, n), channel) -
                                        mean(dense, QRect(2 * x, 2 * y, 2 * n, 2 * n), channel)));
    return qRound(largest);
}

// A host for a lone picture control.
class Host : public quarvel::ControlHost {
    void invalidateArea(const quarvel::GraphicControl*, const QRect&) override {}
    void paintBeneath(const quarvel::GraphicControl*, QPainter&, const QRect&) override {}
};

QPixmap filled(QSize size, qreal ratio) {
    QPixmap pixmap(size * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::gray);
    return pixmap;
}

} // namespace

class TestPictures : public QObject {
    Q_OBJECT
private slots:
    void areBaselineJpegsOfTheirSize_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSize>("size"); // as laid out
        QTest::addColumn<int>("scale");
        for (const int scale : quarvel::assets::kPictureScales) {
            const QString set = QStringLiteral(" at %1x").arg(scale);
            QTest::newRow(qPrintable("title strip" + set)) << "Image1" << QSize(216, 41) << scale;
            QTest::newRow(qPrintable("body" + set)) << "Image2" << QSize(216, 546) << scale;
            QTest::newRow(qPrintable("first flag" + set)) << "Image3" << QSize(22, 16) << scale;
            QTest::newRow(qPrintable("second flag" + set)) << "Image4" << QSize(22, 16) << scale;
            QTest::newRow(qPrintable("menu button" + set)) << "Image5" << QSize(19, 18) << scale;
        }
    }
    void areBaselineJpegsOfTheirSize() {
        QFETCH(QString, name);
        QFETCH(QSize, size);
        QFETCH(int, scale);
        const QByteArray data = quarvel::assets::pictureData(name, scale);
        QVERIFY(data.startsWith("\xFF\xD8"));
        const FrameHeader header = frameHeader(data);
        QCOMPARE(header.marker, 0xC0);
        QCOMPARE(header.precision, 8);
        QCOMPARE(header.components, 3);
        QCOMPARE(QSize(header.width, header.height), size * scale);
        const QImage image = quarvel::assets::picture(name, scale);
        QCOMPARE(image.size(), size * scale);
        QCOMPARE(image.deviceIndependentSize(), QSizeF(size)); // it keeps its place in the layout
    }

    void theDenseSetLooksLikeTheLaidOutSet_data() {
        QTest::addColumn<QString>("name");
        for (const char* name : {"Image1", "Image2", "Image3", "Image4", "Image5"})
            QTest::newRow(name) << name;
    }
    void theDenseSetLooksLikeTheLaidOutSet() {
        // The same drawing with twice the pixels.
        QFETCH(QString, name);
        const QImage laidOut = quarvel::assets::picture(name, 1);
        const QImage dense = quarvel::assets::picture(name, 2);
        const int difference = blockDifference(laidOut, dense);
        QVERIFY2(difference <= 20, qPrintable(QString("a block differs by %1").arg(difference)));
        // Nor is it the laid-out picture enlarged: that would match pixel pairs exactly.
        const QImage enlarged =
            laidOut.scaled(laidOut.size() * 2, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        QVERIFY(dense != enlarged);
    }

    void titleStripIsAFramedGreyGradient_data() {
        QTest::addColumn<int>("scale");
        for (const int scale : quarvel::assets::kPictureScales)
            QTest::newRow(qPrintable(QStringLiteral("%1x").arg(scale))) << scale;
    }
    void titleStripIsAFramedGreyGradient() {
        QFETCH(int, scale);
        const QImage image = quarvel::assets::picture("Image1", scale);
        auto grey = [&](int x, int y) { return qGray(image.pixel(x, y)); };
        const int right = 216 * scale - 1;
        const int bottom = 41 * scale - 1;
        for (const QPoint corner :
             {QPoint(0, 0), QPoint(right, 0), QPoint(0, bottom), QPoint(right, bottom)})
            QVERIFY2(grey(corner.x(), corner.y()) < 40, "black frame");
        // The frame is one pixel as laid out, whatever the scale, and sharp: the rows and
        // columns beside it are the gradient's.
        const int x = 100 * scale;
        for (int i = 0; i < scale; ++i) {
            QVERIFY(grey(i, 20 * scale) < 40 && grey(right - i, 20 * scale) < 40);
            QVERIFY(grey(x, i) < 40 && grey(x, bottom - i) < 40);
        }
        QVERIFY(qAbs(grey(scale, 20 * scale) - grey(x, 20 * scale)) <= 6);
        QVERIFY(qAbs(grey(right - scale, 20 * scale) - grey(x, 20 * scale)) <= 6);
        QVERIFY(grey(x, scale) >= 0xF8);                    // almost white above
        QVERIFY(qAbs(grey(x, bottom - scale) - 0xA2) <= 8); // mid-grey in the last row inside
        for (int y = scale; y < bottom - scale; ++y)
            QVERIFY(grey(x, y) + 3 >= grey(x, y + 1)); // darkening downwards
    }

    void aScreenAboveRatioOneTakesTheDoubledPicture_data() {
        QTest::addColumn<qreal>("devicePixelRatio");
        QTest::addColumn<qreal>("taken");
        QTest::newRow("1") << 1.0 << 1.0;
        QTest::newRow("1.25: the doubled one, scaled down") << 1.25 << 2.0;
        QTest::newRow("1.5") << 1.5 << 2.0;
        QTest::newRow("2") << 2.0 << 2.0;
        QTest::newRow("3: the doubled one, scaled up") << 3.0 << 2.0;
    }
    void aScreenAboveRatioOneTakesTheDoubledPicture() {
        QFETCH(qreal, devicePixelRatio);
        QFETCH(qreal, taken);
        Host host;
        int made = 0;
        TImage image(host, "Image3", QRect(8, 424, 22, 16), filled(QSize(22, 16), 1), [&] {
            ++made;
            return filled(QSize(22, 16), 2).toImage();
        });
        QCOMPARE(image.pictureFor(1).devicePixelRatio(), 1.0);
        QCOMPARE(made, 0); // not made for a screen of ratio 1
        QCOMPARE(image.pictureFor(devicePixelRatio).devicePixelRatio(), taken);
        image.pictureFor(devicePixelRatio);
        QCOMPARE(made, taken == 2 ? 1 : 0); // and made once
        QCOMPARE(image.picture().devicePixelRatio(), 1.0);
        QVERIFY(image.isOpaque());
    }

    void aDoubledPictureThatCannotBeMadeLeavesTheLaidOutOne() {
        Host host;
        TImage image(host, "Image3", QRect(8, 424, 22, 16), filled(QSize(22, 16), 1),
                     [] { return quarvel::assets::picture("NoSuchPicture", 2); });
        QCOMPARE(image.pictureFor(2).devicePixelRatio(), 1.0);
    }

    void undecodableDataGivesNoImage() {
        QVERIFY(quarvel::decodeJpeg({}).isNull());
        QVERIFY(quarvel::decodeJpeg("not a picture").isNull());
        QByteArray cut = quarvel::assets::pictureData("Image2");
        cut.truncate(cut.size() / 3);
        QVERIFY(quarvel::decodeJpeg(cut).size() == QSize(216, 546) ||
                quarvel::decodeJpeg(cut).isNull()); // libjpeg pads a cut-off scan; never crashes
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, quarvel::assets::picture("NoSuchPicture"));
    }
};

QUARVEL_TEST_MAIN(TestPictures)
#include "tst_pictures.moc"
