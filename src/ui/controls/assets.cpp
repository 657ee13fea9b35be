// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "assets.h"

#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QPixmap>

#include <stdexcept>

#include "pictures/Jpeg.h"

namespace quarvel::assets {

QByteArray pictureData(const QString& name, int scale) {
    const QString suffix = scale == 1 ? QString() : QStringLiteral("@%1x").arg(scale);
    QFile file(QStringLiteral(":/pictures/%1%2.jpg").arg(name, suffix));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

QImage picture(const QString& name, int scale) {
    QImage image = quarvel::decodeJpeg(pictureData(name, scale));
    if (image.isNull())
        throw std::runtime_error(
            QStringLiteral("The picture %1 built into the program cannot be decoded.")
                .arg(scale == 1 ? name : QStringLiteral("%1 (%2x)").arg(name).arg(scale))
                .toStdString());
    image.setDevicePixelRatio(scale);
    return image;
}

QIcon windowIcon() {
    // Each size read as the PNG it is: a reader that may look for the format loads and asks
    // every image format plugin installed first, and the window would wait for that.
    QIcon icon;
    for (const int size : kWindowIconSizes) {
        QImageReader reader(QStringLiteral(":/icons/quarvel-%1.png").arg(size), "png");
        reader.setAutoDetectImageFormat(false);
        const QImage image = reader.read();
        if (!image.isNull())
            icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}

} // namespace quarvel::assets
