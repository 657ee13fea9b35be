// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QIcon>
#include <QImage>
#include <QString>

// The five pictures of the ticker window, built into the program as baseline JPEG files and
// decoded with libjpeg: one set as laid out (assets/Image1.jpg ... Image5.jpg) and one with
// twice the pixels for screens of device pixel ratio 2 (assets/Image1@2x.jpg ...). And the
// program's icon, the monogram (assets/icons/quarvel-16.png ...).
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

// The sizes of the program's icon built into it: those taskbars, window lists and window
// switchers ask for. The installed menu entry's icon is the same artwork at the icon
// theme's sizes.
inline constexpr int kWindowIconSizes[] = {16, 24, 32, 48, 64, 128};

// The program's icon, for its windows' frames, taskbar buttons and switchers.
QIcon windowIcon();

} // namespace quarvel::assets
