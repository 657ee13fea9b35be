// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Draws the five pictures of the ticker window and writes them as baseline JPEG files, once
// as they are laid out (Image1.jpg ...) and once with twice the pixels for screens of device
// pixel ratio 2 (Image1@2x.jpg ...), both from the same drawing; and draws the program's
// icon, the monogram, at the sizes of the desktop's icon theme (icons/quarvel-16.png ...,
// icons/quarvel.svg). Run once after changing the artwork:  make-pictures assets/
#include <QDir>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

namespace {

// A picture `width` x `height` pixels as laid out, with `scale` device pixels to a pixel:
// everything below draws in layout pixels and the painter puts it on the device pixels.
// Lines are drawn as one-pixel rectangles, so that they stay one layout pixel wide and
// sharp at every scale.
QImage canvas(int width, int height, int scale) {
    QImage image(width * scale, height * scale, QImage::Format_RGB32);
    image.setDevicePixelRatio(scale);
    return image;
}

// One row of device pixels, `row`, across the whole picture.
QRectF deviceRow(const QImage& image, int row) {
    const double scale = image.devicePixelRatio();
    return {0, row / scale, image.deviceIndependentSize().width(), 1 / scale};
}

void frame(QImage& image, QColor colour = Qt::black) {
    const double w = image.deviceIndependentSize().width();
    const double h = image.deviceIndependentSize().height();
    QPainter p(&image);
    for (const QRectF& edge :
         {QRectF(0, 0, w, 1), QRectF(0, h - 1, w, 1), QRectF(0, 0, 1, h), QRectF(w - 1, 0, 1, h)})
        p.fillRect(edge, colour);
}

QImage titleStrip(int scale) {
    QImage image = canvas(216, 41, scale);
    QPainter p(&image);
    // Almost white in the upper rows, darkening to mid-grey in the last row inside the frame;
    // each row of device pixels takes the shade at its middle.
    for (int row = 0; row < image.height(); ++row) {
        const double y = (row + 0.5) / scale - 0.5; // in rows of layout pixels
        const double t = std::clamp((y - 8) / (39 - 8), 0.0, 1.0);
        const int v = qRound(0xFE + (0xA2 - 0xFE) * t * t);
        p.fillRect(deviceRow(image, row), QColor(v, v, v));
    }
    p.end();
    frame(image);
    return image;
}

QImage body(int scale) {
    QImage image = canvas(216, 546, scale);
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

QImage canada(int scale) {
    QImage image = canvas(22, 16, scale);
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

QImage unitedStates(int scale) {
    QImage image = canvas(22, 16, scale);
    QPainter p(&image);
    const QColor red(0xB2, 0x22, 0x34);
    // Thirteen stripes over the sixteen rows; a row of device pixels takes the stripe its
    // top edge lies in.
    for (int row = 0; row < image.height(); ++row)
        p.fillRect(deviceRow(image, row),
                   (row * 13 / (16 * scale)) % 2 == 0 ? red : QColor(Qt::white));
    p.fillRect(0, 0, 10, 9, QColor(0x3C, 0x3B, 0x6E));
    for (int y = 2; y < 8; y += 2)
        for (int x = 2 + (y / 2) % 2; x < 9; x += 2)
            p.fillRect(x, y, 1, 1, Qt::white);
    p.end();
    frame(image, QColor(0x40, 0x40, 0x40));
    return image;
}

QImage menuButton(int scale) {
    QImage image = canvas(19, 18, scale);
    image.fill(QColor(0x2F, 0x8C, 0x80));
    QPainter p(&image);
    // Lighter upper and left edges, darker lower and right ones: a raised button.
    const QColor outerLight(0x8F, 0xD3, 0xC8);
    p.fillRect(0, 0, 19, 1, outerLight);
    p.fillRect(0, 0, 1, 18, outerLight);
    const QColor innerLight(0x6C, 0xB9, 0xAD);
    p.fillRect(1, 1, 17, 1, innerLight);
    p.fillRect(1, 1, 1, 16, innerLight);
    const QColor dark(0x17, 0x4A, 0x43);
    p.fillRect(0, 17, 19, 1, dark);
    p.fillRect(18, 0, 1, 18, dark);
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

// The program's icon: the monogram of the menu button, a dark script letter on a teal
// square with lighter upper and left edges, as shapes filled one over the other on a
// transparent ground, `size` pixels square. Edges and margins are whole pixels, so that
// the small sizes stay sharp.
struct Shape {
    QPainterPath path;
    QColor colour;
};

QList<Shape> monogram(int size) {
    const double s = size;
    const double margin = std::max(1.0, std::round(s / 16));
    const double light = std::max(1.0, std::round(s * 0.07));
    const double dark = std::max(1.0, std::round(s * 0.05));
    const double radius = std::round(s * 0.1);
    const QRectF square(margin, margin, s - 2 * margin, s - 2 * margin);
    auto rounded = [&](const QRectF& rect) {
        QPainterPath path;
        path.addRoundedRect(rect, radius, radius);
        return path;
    };
    const QPainterPath outline = rounded(square);
    QList<Shape> shapes;
    shapes.append({outline, QColor(0x17, 0x4A, 0x43)}); // the dark lower and right edges
    shapes.append({outline.subtracted(rounded(square.translated(light, light))),
                   QColor(0x8F, 0xD3, 0xC8)}); // the light upper and left edges
    shapes.append({rounded(square.adjusted(light, light, -dark, -dark)), QColor(0x2F, 0x8C, 0x80)});

    QFont font(QStringLiteral("DejaVu Serif"));
    font.setPixelSize(100);
    font.setBold(true);
    font.setItalic(true);
    QPainterPath letter;
    letter.addText(0, 0, font, QStringLiteral("Q"));
    // The letter is 60 % of the square tall, its box centred on the teal face.
    const QRectF box = letter.boundingRect();
    const double k = square.height() * 0.6 / box.height();
    const QRectF face = square.adjusted(light, light, -dark, -dark);
    QTransform place;
    place.translate(face.center().x(), face.center().y());
    place.scale(k, k);
    place.translate(-box.center().x(), -box.center().y());
    shapes.append({place.map(letter), QColor(0x10, 0x1A, 0x18)});
    return shapes;
}

QImage icon(int size) {
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    for (const Shape& shape : monogram(size))
        p.fillPath(shape.path, shape.colour);
    return image;
}

// The same shapes as scalable vector graphics (SVG 1.1), drawn on a 256-pixel square.
QByteArray iconSvg() {
    constexpr int kSize = 256;
    QByteArray svg = QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                       "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" "
                                       "width=\"256\" height=\"256\" viewBox=\"0 0 256 256\">\n");
    auto number = [](double v) { return QByteArray::number(std::round(v * 100) / 100, 'g', 8); };
    for (const Shape& shape : monogram(kSize)) {
        QByteArray data;
        const QPainterPath& path = shape.path;
        for (int i = 0; i < path.elementCount(); ++i) {
            const QPainterPath::Element e = path.elementAt(i);
            if (e.isMoveTo()) {
                if (i > 0)
                    data += "Z";
                data += "M" + number(e.x) + " " + number(e.y);
            } else if (e.isLineTo()) {
                data += "L" + number(e.x) + " " + number(e.y);
            } else if (e.isCurveTo()) {
                const QPainterPath::Element c2 = path.elementAt(i + 1);
                const QPainterPath::Element to = path.elementAt(i + 2);
                data += "C" + number(e.x) + " " + number(e.y) + " " + number(c2.x) + " " +
                        number(c2.y) + " " + number(to.x) + " " + number(to.y);
                i += 2;
            }
        }
        data += "Z";
        const char* rule = path.fillRule() == Qt::WindingFill ? "nonzero" : "evenodd";
        svg += "  <path fill=\"" + shape.colour.name().toLatin1() + "\" fill-rule=\"" + rule +
               "\" d=\"" + data + "\"/>\n";
    }
    svg += "</svg>\n";
    return svg;
}

bool write(const QByteArray& data, const QString& path) {
    QFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(data) == data.size() && file.flush())
        return true;
    std::fprintf(stderr, "make-pictures: cannot write %s: %s\n", qPrintable(path),
                 qPrintable(file.errorString()));
    return false;
}

bool savePng(const QImage& image, const QString& path) {
    QImageWriter writer(path, "png");
    if (writer.write(image))
        return true;
    std::fprintf(stderr, "make-pictures: cannot write %s: %s\n", qPrintable(path),
                 qPrintable(writer.errorString()));
    return false;
}

// Writes `image` as a baseline JPEG file of three 8-bit components, quality 95. Colour is kept
// at half the resolution of brightness, as JPEG files mostly do, or at full resolution with
// `fullColour`, where a pixel of the picture is two device pixels: there, halving the colour
// would blur every colour edge by a device pixel.
bool save(const QImage& image, const QString& path, bool fullColour = false) {
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors); // a failure prints libjpeg's message and exits
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(rgb.width());
    info.image_height = static_cast<JDIMENSION>(rgb.height());
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info); // baseline, standard Huffman tables
    jpeg_set_quality(&info, 95, TRUE);
    if (fullColour)
        for (int c = 0; c < info.num_components; ++c)
            info.comp_info[c].h_samp_factor = info.comp_info[c].v_samp_factor = 1;
    info.density_unit = 1; // dots per inch
    info.X_density = info.Y_density = static_cast<UINT16>(qRound(96 * image.devicePixelRatio()));
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        auto* row = const_cast<JSAMPROW>(rgb.constScanLine(static_cast<int>(info.next_scanline)));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    const QByteArray data(reinterpret_cast<const char*>(buffer), static_cast<qsizetype>(size));
    std::free(buffer);
    return write(data, path);
}

} // namespace

// The sizes of the icon theme's folders that hold the program's icon.
constexpr int kIconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: make-pictures OUTPUT-FOLDER\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    using Draw = QImage (*)(int scale);
    const std::pair<const char*, Draw> pictures[] = {{"Image1", titleStrip},
                                                     {"Image2", body},
                                                     {"Image3", canada},
                                                     {"Image4", unitedStates},
                                                     {"Image5", menuButton}};
    bool ok = true;
    for (const auto& [name, draw] : pictures) {
        ok = save(draw(1), out.filePath(QStringLiteral("%1.jpg").arg(name))) && ok;
        ok = save(draw(2), out.filePath(QStringLiteral("%1@2x.jpg").arg(name)), true) && ok;
    }
    if (!out.mkpath(QStringLiteral("icons"))) {
        std::fprintf(stderr, "make-pictures: cannot make %s\n", qPrintable(out.filePath("icons")));
        return 1;
    }
    for (const int size : kIconSizes)
        ok = savePng(icon(size), out.filePath(QStringLiteral("icons/quarvel-%1.png").arg(size))) &&
             ok;
    ok = write(iconSvg(), out.filePath(QStringLiteral("icons/quarvel.svg"))) && ok;
    return ok ? 0 : 1;
}
