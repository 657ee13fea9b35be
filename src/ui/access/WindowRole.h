#pragma once

#include <QAccessible>

class QWidget;

namespace quarvel {

// Gives a top-level window the role assistive technology announces it by: a plain widget
// window is a "filler" to it, whose title a screen reader does not read. Call before the
// window is first asked for by assistive technology (in its constructor).
void setAccessibleWindowRole(QWidget* window, QAccessible::Role role);

} // namespace quarvel
