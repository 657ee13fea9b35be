#pragma once

#include <QImage>
#include <QString>

// The five pictures of the ticker window, built into the program as baseline JPEG files
// (assets/Image1.jpg ... Image5.jpg) and decoded with libjpeg.
namespace quarvel::assets {

// The JPEG bytes of picture `name` ("Image1" ... "Image5"); empty when there is none.
QByteArray pictureData(const QString& name);

// The decoded picture; throws std::runtime_error when it is missing or cannot be decoded,
// which makes the window that needs it fail to be created.
QImage picture(const QString& name);

} // namespace quarvel::assets
