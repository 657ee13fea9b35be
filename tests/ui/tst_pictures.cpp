#include <QTest>

#include "Jpeg.h"
#include "TestMain.h"
#include "assets.h"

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

} // namespace

class TestPictures : public QObject {
    Q_OBJECT
private slots:
    void areBaselineJpegsOfTheirSize_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSize>("size");
        QTest::newRow("title strip") << "Image1" << QSize(216, 41);
        QTest::newRow("body") << "Image2" << QSize(216, 546);
        QTest::newRow("first flag") << "Image3" << QSize(22, 16);
        QTest::newRow("second flag") << "Image4" << QSize(22, 16);
        QTest::newRow("menu button") << "Image5" << QSize(19, 18);
    }
    void areBaselineJpegsOfTheirSize() {
        QFETCH(QString, name);
        QFETCH(QSize, size);
        const QByteArray data = quarvel::assets::pictureData(name);
        QVERIFY(data.startsWith("\xFF\xD8"));
        const FrameHeader header = frameHeader(data);
        QCOMPARE(header.marker, 0xC0);
        QCOMPARE(header.precision, 8);
        QCOMPARE(header.components, 3);
        QCOMPARE(QSize(header.width, header.height), size);
        QCOMPARE(quarvel::assets::picture(name).size(), size);
    }

    void titleStripIsAFramedGreyGradient() {
        const QImage image = quarvel::assets::picture("Image1");
        auto grey = [&](int x, int y) { return qGray(image.pixel(x, y)); };
        for (const QPoint corner : {QPoint(0, 0), QPoint(215, 0), QPoint(0, 40), QPoint(215, 40)})
            QVERIFY2(grey(corner.x(), corner.y()) < 40, "black frame");
        QVERIFY(grey(100, 3) >= 0xF8);            // almost white above
        QVERIFY(qAbs(grey(100, 39) - 0xA2) <= 8); // mid-grey in the last row inside
        for (int y = 2; y < 39; ++y)
            QVERIFY(grey(100, y) + 3 >= grey(100, y + 1)); // darkening downwards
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
