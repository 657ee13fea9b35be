#pragma once

#include <QByteArray>
#include <QImage>

namespace quarvel {

// Decodes JPEG data with libjpeg into an RGB32 image. A null image means the data could
// not be decoded; libjpeg's own messages are not printed.
QImage decodeJpeg(const QByteArray& data);

} // namespace quarvel
