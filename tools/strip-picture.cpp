// Draws the ticker strip with the program's own window code, off screen: the minimum view
// and the full view side by side, for the README.
//   strip-picture OUT.png [INFO-FILE]
// With an info file, the strip shows it as the ticker would, the scrolling line centred.
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

#include "Application.h"
#include "Fonts.h"
#include "ScrollLayout.h"
#include "TickerUnit.h"
#include "content.h"

namespace {

// The step at which the scrolling line stands in the middle of its area.
int centredStep(int textWidth) {
    int best = 0;
    for (int step = 1; step <= quarvel::scroll::kSteps; ++step)
        if (std::abs(quarvel::scroll::lineLeft(textWidth, step) * 2 + textWidth - 200) <
            std::abs(quarvel::scroll::lineLeft(textWidth, best) * 2 + textWidth - 200))
            best = step;
    return best;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The info file is shown from a data folder of our own, never the user's.
    QTemporaryDir data;
    qputenv("XDG_DATA_HOME", data.path().toLocal8Bit());
    TApplication app(argc, argv);
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: strip-picture OUT.png [INFO-FILE]\n");
        return 2;
    }
    installFontSubstitutes();
    TTickerForm form;
    if (argc == 3) {
        if (!QFile::copy(QString::fromLocal8Bit(argv[2]), content::infoFilePath())) {
            std::fprintf(stderr, "strip-picture: cannot read %s\n", argv[2]);
            return 1;
        }
        form.DisplayInfo();
        const int step = centredStep(form.LMDScrollText1->textWidth());
        while (form.LMDScrollText1->step() != step)
            form.LMDScrollText1->advance();
    }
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
