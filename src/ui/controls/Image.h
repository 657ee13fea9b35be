// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QImage>
#include <QPixmap>

#include <functional>

#include "GraphicControl.h"

// A picture drawn opaque at its natural size at the control's top-left corner. On a screen
// of a device pixel ratio above 1 it is drawn from a version with twice the pixels, when
// there is one: `makeDoubled` makes it, its device pixel ratio set to 2, on the first paint
// on such a screen, so that a program on a screen of ratio 1 never holds it.
class TImage : public quarvel::GraphicControl {
public:
    TImage(quarvel::ControlHost& host, QString name, const QRect& bounds, QPixmap picture,
           std::function<QImage()> makeDoubled = {});
    // The picture that `make` gives, made now, or, when the host holds back what its first
    // picture does not show, when the host calls measureLate(); the control then takes the
    // picture's size, its top-left corner staying where it is.
    void setPicture(std::function<QPixmap()> make);
    void measureLate() override;
    void paint(QPainter& painter) override;
    bool isOpaque() const override;
    // The picture as laid out.
    const QPixmap& picture() const { return m_picture; }
    // The version painted on a device of `devicePixelRatio`: the picture as laid out up to a
    // ratio of 1, the doubled one above (scaled down between 1 and 2, up beyond 2), or the
    // laid-out one again when there is no doubled one or it cannot be made.
    const QPixmap& pictureFor(qreal devicePixelRatio);

private:
    QPixmap m_picture;
    std::function<QPixmap()> m_makeLate;
    std::function<QImage()> m_makeDoubled;
    QPixmap m_doubled;
};
