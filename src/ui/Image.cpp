#include "Image.h"

#include <QPainter>

TImage::TImage(quarvel::ControlHost& host, QString name, const QRect& bounds, QPixmap picture)
    : GraphicControl(host, std::move(name), bounds), m_picture(std::move(picture)) {}

void TImage::paint(QPainter& painter) {
    painter.drawPixmap(bounds().topLeft(), m_picture);
}

bool TImage::isOpaque() const {
    return m_picture.width() >= width() && m_picture.height() >= height();
}
