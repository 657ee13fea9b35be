#pragma once

#include <QImage>
#include <QString>

// The five pictures of the ticker window, built into the program as baseline JPEG files and
// decoded with libjpeg: one set as laid out (assets/Image1.jpg ... Image5.jpg) and one with
// twice the pixels for screens of device pixel ratio 2 (assets/Image1@2x.jpg ...).
namespace quarvel::assets {

// The scales the pictures are built in.
inline constexpr int kPictureScales[] = {1, 2};

// The JPEG bytes of picture `name` ("Image1" ... "Image5") at `scale`; empty when there is
// none.
QByteArray pictureData(const QString& name, int scale = 1);

// The decoded picture at `scale`, its device pixel ratio set to the scale so that it keeps
// its size as laid out; throws std::runtime_error when it is missing or cannot be decoded,
// which makes the window that needs it fail to be created.
QImage picture(const QString& name, int scale = 1);

} // namespace quarvel::assets
