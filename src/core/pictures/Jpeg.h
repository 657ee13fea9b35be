// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QImage>

namespace quarvel {

// Decodes JPEG data with libjpeg into an RGB32 image. A null image means the data could
// not be decoded; libjpeg's own messages are not printed.
QImage decodeJpeg(const QByteArray& data);

} // namespace quarvel
