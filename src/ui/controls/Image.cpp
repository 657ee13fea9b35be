// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "Image.h"

#include <QPainter>

#include <exception>
#include <utility>

TImage::TImage(quarvel::ControlHost& host, QString name, const QRect& bounds, QPixmap picture,
               std::function<QImage()> makeDoubled)
    : GraphicControl(host, std::move(name), bounds), m_picture(std::move(picture)),
      m_makeDoubled(std::move(makeDoubled)) {}

void TImage::setPicture(std::function<QPixmap()> make) {
    m_makeLate = std::move(make);
    if (!host().measuresLater(this))
        measureLate();
}

void TImage::measureLate() {
    if (!m_makeLate)
        return;
    m_picture = std::exchange(m_makeLate, nullptr)();
    setBounds(QRect(bounds().topLeft(), m_picture.size() / m_picture.devicePixelRatio()));
    invalidate();
}

const QPixmap& TImage::pictureFor(qreal devicePixelRatio) {
    if (devicePixelRatio <= 1)
        return m_picture;
    if (m_makeDoubled) {
        // Asked for once; without it the laid-out picture is scaled, which is all a picture
        // that cannot be made would leave.
        try {
            m_doubled = QPixmap::fromImage(std::exchange(m_makeDoubled, nullptr)());
        } catch (const std::exception&) { // NOLINT(bugprone-empty-catch): the picture is scaled
        }
    }
    return m_doubled.isNull() ? m_picture : m_doubled;
}

void TImage::paint(QPainter& painter) {
    const qreal ratio = painter.device()->devicePixelRatio();
    const QPixmap& picture = pictureFor(ratio);
    if (picture.devicePixelRatio() == ratio) {
        painter.drawPixmap(bounds().topLeft(), picture); // pixel for pixel
        return;
    }
    // The painter scales it: smoothly, since the nearest pixel would drop or double rows.
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(bounds().topLeft(), picture);
    painter.restore();
}

bool TImage::isOpaque() const {
    return m_picture.width() >= width() && m_picture.height() >= height();
}
