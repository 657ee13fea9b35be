#include "GraphicControl.h"

namespace quarvel {

GraphicControl::GraphicControl(ControlHost& host, QString name, const QRect& bounds)
    : m_host(host), m_name(std::move(name)), m_bounds(bounds) {}

void GraphicControl::setBounds(const QRect& bounds) {
    if (bounds == m_bounds)
        return;
    const QRect old = m_bounds;
    m_bounds = bounds;
    m_host.invalidateArea(this, old);
}

} // namespace quarvel
