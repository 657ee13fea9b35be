// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Shows a menu of the captions given, made as the ticker makes its menu (a QMenu under the
// program's own application object, with its fonts, owned by a window in the strip's
// font), at X Y on the display, and writes what the screen shows of it to FILE, so that a
// test can hold the ticker's own menu against it pixel for pixel.
//   menu-picture X Y FILE CAPTION...   ("-": the line between two items)
// Ends with 0 once FILE is written, with 1 if the menu does not show within ten seconds.
#include <QMenu>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <cstdio>
#include <cstdlib>

#include "application/Application.h"
#include "controls/Fonts.h"

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fputs("Usage: menu-picture X Y FILE CAPTION...\n", stderr);
        return 2;
    }
    TApplication app(argc, argv);
    quarvel::installFontSubstitutes();
    const QPoint at(std::atoi(argv[1]), std::atoi(argv[2]));
    const QString file = QString::fromLocal8Bit(argv[3]);
    QWidget owner;
    owner.setFont(quarvel::fontFor(quarvel::FontRole::Window).font);
    QMenu menu(&owner);
    for (int i = 4; i < argc; ++i) {
        const QString caption = QString::fromUtf8(argv[i]);
        if (caption == QLatin1String("-"))
            menu.addSeparator();
        else
            menu.addAction(caption);
    }
    menu.popup(at);
    // Grabbed once the menu has been exposed and a few more ticks have let it be drawn.
    int exposedTicks = 0;
    int ticks = 0;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (++ticks > 200) {
            std::fputs("menu-picture: the menu did not show\n", stderr);
            app.exit(1);
            return;
        }
        if (!menu.windowHandle() || !menu.windowHandle()->isExposed() || ++exposedTicks < 5)
            return;
        const QRect box = menu.geometry();
        const QPixmap shown = QGuiApplication::primaryScreen()->grabWindow(
            0, box.x(), box.y(), box.width(), box.height());
        app.exit(shown.save(file, "PNG") ? 0 : 1);
    });
    poll.start(50);
    return app.exec();
}
