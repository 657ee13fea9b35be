#pragma once

#include <QPixmap>

#include "GraphicControl.h"

// A picture drawn opaque at its natural size at the control's top-left corner.
class TImage : public quarvel::GraphicControl {
public:
    TImage(quarvel::ControlHost& host, QString name, const QRect& bounds, QPixmap picture);
    void paint(QPainter& painter) override;
    bool isOpaque() const override;
    const QPixmap& picture() const { return m_picture; }

private:
    QPixmap m_picture;
};
