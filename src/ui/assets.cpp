#include "assets.h"

#include <QFile>

#include <stdexcept>

#include "Jpeg.h"

namespace quarvel::assets {

QByteArray pictureData(const QString& name) {
    QFile file(QStringLiteral(":/pictures/%1.jpg").arg(name));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

QImage picture(const QString& name) {
    QImage image = quarvel::decodeJpeg(pictureData(name));
    if (image.isNull())
        throw std::runtime_error(
            QStringLiteral("The picture %1 built into the program cannot be decoded.")
                .arg(name)
                .toStdString());
    return image;
}

} // namespace quarvel::assets
