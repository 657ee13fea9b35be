// Draws the ticker strip with the program's own window code, off screen: the minimum view
// and the full view side by side, for the README.   strip-picture OUT.png
#include <QImage>
#include <QPainter>

#include <cstdio>

#include "Application.h"
#include "Fonts.h"
#include "TickerUnit.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: strip-picture OUT.png\n");
        return 2;
    }
    installFontSubstitutes();
    TTickerForm form;
    const QImage minimum = form.grab().toImage();
    form.ToggleView();
    const QImage full = form.grab().toImage();

    const int gap = 24;
    QImage sheet(minimum.width() + gap + full.width(), full.height(), QImage::Format_RGB32);
    sheet.fill(QColor(0x5A, 0x63, 0x6E)); // a desktop behind the strip
    QPainter painter(&sheet);
    painter.drawImage(0, full.height() - minimum.height(), minimum);
    painter.drawImage(minimum.width() + gap, 0, full);
    painter.end();
    if (!sheet.save(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "strip-picture: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
