// Draws the five pictures of the ticker window and writes them as baseline JPEG files.
// Run once after changing the artwork:  make-pictures assets/
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>

#include <cstdio>

namespace {

void frame(QImage& image, QColor colour = Qt::black) {
    QPainter p(&image);
    p.setPen(colour);
    p.drawRect(0, 0, image.width() - 1, image.height() - 1);
}

QImage titleStrip() {
    QImage image(216, 41, QImage::Format_RGB32);
    QPainter p(&image);
    // Almost white in the upper rows, darkening to mid-grey in the last row inside the frame.
    for (int y = 0; y < image.height(); ++y) {
        const double t = y < 8 ? 0.0 : double(y - 8) / (39 - 8);
        const int v = qRound(0xFE + (0xA2 - 0xFE) * t * t);
        p.setPen(QColor(v, v, v));
        p.drawLine(0, y, image.width() - 1, y);
    }
    p.end();
    frame(image);
    return image;
}

QImage body() {
    QImage image(216, 546, QImage::Format_RGB32);
    image.fill(QColor(0xF5, 0xF7, 0xF4));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // A mosaic of soft, very pale grey-green squares below the logo.
    QRandomGenerator random(7);
    const int cell = 12;
    for (int y = 46; y < image.height(); y += cell)
        for (int x = 1; x < image.width(); x += cell) {
            const int g = 0xF5 + int(random.bounded(3));
            const QColor c(0xF0 + int(random.bounded(6)), g, 0xF1 + int(random.bounded(4)));
            p.fillRect(QRectF(x + 0.5, y + 0.5, cell - 1, cell - 1), c);
        }
    // The logo, in rows 6 to 42 and columns 37 to 178: a wave over a word mark.
    const QRect logo(37, 6, 142, 37);
    p.fillRect(logo, QColor(0xFA, 0xFB, 0xFA));
    QPainterPath wave;
    wave.moveTo(logo.left() + 4, logo.top() + 9);
    wave.cubicTo(logo.left() + 40, logo.top() - 2, logo.left() + 90, logo.top() + 18,
                 logo.right() - 4, logo.top() + 5);
    p.setPen(QPen(QColor(0x3D, 0x73, 0x63), 3, Qt::SolidLine, Qt::RoundCap));
    p.drawPath(wave);
    QFont font(QStringLiteral("DejaVu Serif"));
    font.setPixelSize(22);
    font.setBold(true);
    font.setItalic(true);
    p.setFont(font);
    p.setPen(QColor(0x1F, 0x3F, 0x36));
    p.drawText(logo.adjusted(0, 12, 0, 0), Qt::AlignHCenter | Qt::AlignTop,
               QStringLiteral("Quarvel"));
    p.end();
    frame(image);
    return image;
}

QImage canada() {
    QImage image(22, 16, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    const QColor red(0xD5, 0x2B, 0x1E);
    p.fillRect(0, 0, 6, 16, red);
    p.fillRect(16, 0, 6, 16, red);
    // A small maple leaf: a pointed crown over a short stem.
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath leaf;
    leaf.moveTo(11, 2.5);
    leaf.lineTo(12.3, 5);
    leaf.lineTo(14.5, 4.2);
    leaf.lineTo(13.8, 7.5);
    leaf.lineTo(15.5, 7.8);
    leaf.lineTo(13.5, 10.5);
    leaf.lineTo(11.4, 10.2);
    leaf.lineTo(11.4, 12.8);
    leaf.lineTo(10.6, 12.8);
    leaf.lineTo(10.6, 10.2);
    leaf.lineTo(8.5, 10.5);
    leaf.lineTo(6.5, 7.8);
    leaf.lineTo(8.2, 7.5);
    leaf.lineTo(7.5, 4.2);
    leaf.lineTo(9.7, 5);
    leaf.closeSubpath();
    p.fillPath(leaf, red);
    p.end();
    frame(image, QColor(0x40, 0x40, 0x40));
    return image;
}

QImage unitedStates() {
    QImage image(22, 16, QImage::Format_RGB32);
    QPainter p(&image);
    const QColor red(0xB2, 0x22, 0x34);
    for (int y = 0; y < 16; ++y)
        p.fillRect(0, y, 22, 1, (y * 13 / 16) % 2 == 0 ? red : QColor(Qt::white));
    p.fillRect(0, 0, 10, 9, QColor(0x3C, 0x3B, 0x6E));
    p.setPen(Qt::white);
    for (int y = 2; y < 8; y += 2)
        for (int x = 2 + (y / 2) % 2; x < 9; x += 2)
            p.drawPoint(x, y);
    p.end();
    frame(image, QColor(0x40, 0x40, 0x40));
    return image;
}

QImage menuButton() {
    QImage image(19, 18, QImage::Format_RGB32);
    image.fill(QColor(0x2F, 0x8C, 0x80));
    QPainter p(&image);
    // Lighter upper and left edges, darker lower and right ones: a raised button.
    p.setPen(QColor(0x8F, 0xD3, 0xC8));
    p.drawLine(0, 0, 18, 0);
    p.drawLine(0, 0, 0, 17);
    p.setPen(QColor(0x6C, 0xB9, 0xAD));
    p.drawLine(1, 1, 17, 1);
    p.drawLine(1, 1, 1, 16);
    p.setPen(QColor(0x17, 0x4A, 0x43));
    p.drawLine(0, 17, 18, 17);
    p.drawLine(18, 0, 18, 17);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    QFont font(QStringLiteral("DejaVu Serif"));
    font.setPixelSize(16);
    font.setBold(true);
    font.setItalic(true);
    p.setFont(font);
    p.setPen(QColor(0x10, 0x1A, 0x18));
    p.drawText(QRect(1, 0, 18, 18), Qt::AlignCenter, QStringLiteral("Q"));
    return image;
}

bool save(const QImage& image, const QString& path) {
    QImageWriter writer(path, "jpeg");
    writer.setQuality(95);
    writer.setOptimizedWrite(false);
    writer.setProgressiveScanWrite(false);
    if (writer.write(image.convertToFormat(QImage::Format_RGB32)))
        return true;
    std::fprintf(stderr, "make-pictures: cannot write %s: %s\n", qPrintable(path),
                 qPrintable(writer.errorString()));
    return false;
}

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: make-pictures OUTPUT-FOLDER\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    bool ok = save(titleStrip(), out.filePath("Image1.jpg"));
    ok = save(body(), out.filePath("Image2.jpg")) && ok;
    ok = save(canada(), out.filePath("Image3.jpg")) && ok;
    ok = save(unitedStates(), out.filePath("Image4.jpg")) && ok;
    ok = save(menuButton(), out.filePath("Image5.jpg")) && ok;
    return ok ? 0 : 1;
}
